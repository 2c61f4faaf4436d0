// The pH registration map window, "Relatório de Abate por Tipificação": the
// production line, the slaughter date, the situation and the four filter
// lists (destinations, lots, chambers, ages) with their lookup buttons; the
// report run behind Visualiza and Imprime; the clock check before it shows.
#pragma once

#include "forms/CF_Print_Form7.h"
#include "platform/widgets/TLabel.h"
#include "report/MapaState.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace platform::db {
class Query;
}
namespace platform::reporting {
class Report;
}

namespace forms {
class TCF_Preview7;
}

namespace report {

namespace summary {
    struct SummaryRequest;
}

class LookupComboBox;
class MapaReport;
class NullableDateEdit;
class RadioGroup;

class TF_RMapaRegistroPHV10 : public forms::TCF_Print_Form7
{
    Q_OBJECT

public:
    // Needs the data module (data::Global_Library): the window's queries are
    // bound to its connection.
    explicit TF_RMapaRegistroPHV10(QWidget *parent = nullptr);
    ~TF_RMapaRegistroPHV10() override;

    // Controls, named as their objectName; positions in px of the client area.
    platform::widgets::TLabel *Label1 = nullptr;
    LookupComboBox *DBLookupComboBoxLinha = nullptr;
    platform::widgets::TLabel *Label2 = nullptr;
    NullableDateEdit *cxDateEditDataAbate = nullptr;
    platform::widgets::TLabel *lblDestino = nullptr;
    QPlainTextEdit *edtDestinos = nullptr;
    QToolButton *b_pesquisaDestino = nullptr;
    platform::widgets::TLabel *lblDestinos = nullptr;
    platform::widgets::TLabel *lblLote = nullptr;
    QPlainTextEdit *edtLote = nullptr;
    QToolButton *btnLote = nullptr;
    platform::widgets::TLabel *txtLote = nullptr;
    platform::widgets::TLabel *lblCamara = nullptr;
    QPlainTextEdit *edtCamara = nullptr;
    QToolButton *btnCamara = nullptr;
    platform::widgets::TLabel *txtCamara = nullptr;
    platform::widgets::TLabel *lblIdade = nullptr;
    QPlainTextEdit *edtIdade = nullptr;
    QToolButton *btnIdade = nullptr;
    platform::widgets::TLabel *txtIdade = nullptr;
    RadioGroup *rgSituacao = nullptr;

    // The production lines of the list; open from the first show on, its
    // current row always the line chosen in the list.
    platform::db::Query &Q_LinhaProducao();

    // Key value of DBLookupComboBoxLinha: the chosen line's ID_LINHA_PRODUCAO,
    // 0 when no line is loaded. Setting a key no line has shows no line.
    double keyValueLinha() const { return m_keyValueLinha; }
    void setKeyValueLinha(double idLinhaProducao);

    // The printed map with its queries, and the state it reads.
    MapaReport &report() { return *m_report; }
    const MapaState &state() const { return m_state; }

    enum class Filter { Destino, Lote, Camara, Idade };
    // The lookup statement that the filter's button hands to the dialog.
    QString lookupStatement(Filter filter) const;

    // Lines of a filter memo as the memo holds them (a final line break adds
    // no line).
    static QStringList memoLines(const QPlainTextEdit *memo);

    // The local clock: today's date on show and the clock check. Unset: the
    // system clock.
    void setLocalClock(std::function<QDateTime()> clock) { m_localClock = std::move(clock); }
    QDateTime localNow() const;

    // Imprime sends the report to the printer through the engine's print
    // dialog; headless rendering puts its own output here instead (the
    // report is on the "Printer" device when it is called).
    using PrintOutput = std::function<void(platform::reporting::Report &report)>;
    void setPrintOutput(PrintOutput output) { m_printOutput = std::move(output); }

    // Event handlers; they throw, and the connections route what they throw
    // to the error display.
    void FormShow(QObject *Sender);
    void DBLookupComboBoxLinhaCloseUp(QObject *Sender);
    void b_pesquisaDestinoClick(QObject *Sender);
    void btnLoteClick(QObject *Sender);
    void btnCamaraClick(QObject *Sender);
    void btnIdadeClick(QObject *Sender);
    void edtDestinosExit(QObject *Sender);
    void edtLoteExit(QObject *Sender);
    void edtCamaraExit(QObject *Sender);
    void edtIdadeExit(QObject *Sender);
    // Key is the key code, in and out (0 consumes it).
    void edtDestinosKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtLoteKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // The report run, bound to B_Visualiza and B_Imprime: the sender tells
    // preview from print.
    void B_VisualizaClick(QObject *Sender) override;

    // What the map shows (line, day, situation, the four filter lists as
    // values), as the pH summary's request.
    summary::SummaryRequest summaryRequest() const;

    // Reads the server clock, then the local one; a modeless window shows at
    // once, a modal one only when the clocks agree within three hours, and
    // then runs until it closes. The caller releases a modal window after.
    void MostraJanela(bool Modal);

    // The clock check: local within [server - 0.125, server + 0.125] days,
    // both ends included, compared to the millisecond.
    static bool clocksAgree(double serverDays, double localDays);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FilterParts;
    FilterParts parts(Filter filter);

    void PreencherFiltroCamara();
    void PreencherFiltroLote();
    void PreencherFiltroProcedencia();
    void PreencherFiltroIdade();
    void preencherFiltro(Filter filter);

    void buildControls();
    // The preview's "Resumo de pH…" command, opening the summary of `request`.
    void addSummaryCommand(forms::TCF_Preview7 &preview, const summary::SummaryRequest &request);
    QToolButton *lookupButton(const char *name, int left, int top, int height);
    platform::widgets::TLabel *captionLabel(const char *name, const QString &text, int left, int top, int width);
    platform::widgets::TLabel *echoLabel(const char *name, int left, int top);
    QPlainTextEdit *filterMemo(const char *name, int left, int top);
    void filterButtonClick(Filter filter);
    void memoExit(Filter filter);
    void lineChosen(int index);
    void readIssueDateSetting();
    double currentCompany() const;
    QString currentCompanyText() const;

    MapaState m_state;
    std::unique_ptr<platform::db::Query> m_linhaProducao;
    std::unique_ptr<MapaReport> m_report;
    double m_keyValueLinha = 0;
    std::function<QDateTime()> m_localClock;
    PrintOutput m_printOutput;
};

// The window of the latest call of the report's export, while it exists.
extern QPointer<TF_RMapaRegistroPHV10> F_RMapaRegistroPHV10;

} // namespace report
