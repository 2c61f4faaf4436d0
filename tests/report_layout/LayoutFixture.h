// Test support of the printed map: a small hand-made plant in a fresh stand-in
// database, the data module opened on it as the module opens it, the run's
// steps (selection lists, flags, the two queries) and lookups in the produced
// display lists (mm from the paper's corner).
#pragma once

#include "platform/reporting/DisplayList.h"
#include "report/MapaReport.h"
#include "report/MapaState.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

struct sqlite3;

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace data {
class TGlobal_Library;
}

namespace layouttest {

using platform::reporting::DisplayItem;
using platform::reporting::Document;
using platform::reporting::Page;

inline const QDate kDay(2024, 3, 5);
constexpr double kMargin = 6.35;
constexpr double kBodyTop = kMargin + 54.50; // first detail line of a page
constexpr double kEps = 0.005; // mm: the layout is given to the hundredth

// One slaughtered animal on line 1, read on both sides (or side A only) in
// the day's only opening. Anomaly codes are recorded per side. The line's
// "Conforme Para" names the half's destinations; the totals group animals by
// all their destinations ("UE, MI" by default).
struct Animal
{
    int id = 0;
    int sequencia = 1; // slaughter sequence
    int lote = 10; // ID_LOTE_ABATE: 10 is lot 1, 11 is lot 2
    int idade = 1;
    QStringList anomaliasA {};
    QStringList anomaliasB {};
    QList<int> destinosA { 1 }; // destinations the half conforms to (1 UE, 6 MI)
    QList<int> destinosB { 6 };
    bool sideB = true;
    double peso1 = 100;
    double peso2 = 101;
    QString resultado = QStringLiteral("EX");
};

// The plant: company 1 ("per side" settings), line 1 "Abate Bovinos", chamber
// 101 with one opening on kDay, lots 1 (UE) and 2 (MI), ages 1 and 2,
// reasons 3 "Contusão grau 3", 5 "Hematoma" and 7 "Fratura".
class Plant
{
public:
    Plant();
    const QString &path() const { return m_path; }
    void exec(const QString &sql) const; // raw, without the role gate
    void addAnimal(const Animal &animal) const;
    void addAnimals(int count, int firstId = 100) const; // plain animals, no anomaly
    void setLogo(int company, const QByteArray &blob) const; // empty = null

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A bitmap file of the given size (what the company table stores).
QByteArray bmp(int width, int height);

// The data module (Global_Library) opened on a plant, released on exit.
class ModuleSession
{
public:
    explicit ModuleSession(const QString &path);
    ~ModuleSession();
    ModuleSession(const ModuleSession &) = delete;
    ModuleSession &operator=(const ModuleSession &) = delete;
    sqlite3 *nativeHandle() const; // the module connection's own (its temporary tables)

private:
    std::unique_ptr<data::TGlobal_Library> m_library;
};

// What the user typed into the four filter memos.
struct RunFilters
{
    QList<int> camaras {};
    QList<int> lotes {};
    QStringList destinos {};
    QList<int> idades {};
};

// The run as the report window performs it: lists under keys 2, 4, 3 and 6,
// flags and captions ("<Todas>" when empty, else joined by ", ") in the
// state, then Q_Relatorio and Q_Total opened with the seven parameters.
void runReport(report::MapaReport &report, report::MapaState &state, const RunFilters &filters = {});

// Rows of one key of CLAUSULA_IN, read on the module's connection, sorted:
// (CARACTER, NUMERO), null text as "".
std::vector<std::pair<QString, double>> clausulaRows(int key);

// ---- display lists ------------------------------------------------------

std::vector<const DisplayItem *> textItems(const Page &page, const QString &text);
const DisplayItem *textItem(const Page &page, const QString &text); // the first, or nullptr
QStringList allTexts(const Document &document);
// Rectangles whose left edge and width are those given (mm, paper).
std::vector<const DisplayItem *> rectsAt(const Page &page, double left, double width);
std::vector<const DisplayItem *> linesAt(const Page &page, double left, double length);
// Text items inside a horizontal strip [top, bottom) of the page, by rows
// (top within kEps), each row left to right.
QList<QStringList> textRows(const Page &page, double top, double bottom);

// The base fixture of the layout tests: a plant, the data module on it, the
// window state and the report object.
class MapaTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the module (once) and creates the report; call after the plant's rows.
    report::MapaReport &mapa();
    std::shared_ptr<Document> runAndProduce(const RunFilters &filters = {});

    Plant plant;
    std::unique_ptr<ModuleSession> session;
    report::MapaState state;
    std::unique_ptr<report::MapaReport> report;
};

} // namespace layouttest
