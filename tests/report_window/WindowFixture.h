// Test support of the report window suite: a small hand-made plant in a
// stand-in database in a temporary folder, the module-wide objects the window
// needs (data module connected as the module connects, the multi-choice
// dialog), and helpers that act while a modal window runs.
#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "data/GlobalLibrary.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"

class QWidget;
namespace report {
class TF_RMapaRegistroPHV10;
}

// Readable texts in the failure messages of GoogleTest.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace windowtest {

inline const QDate kDay(2024, 3, 5); // the plant's slaughter day
inline const QString kUser = QStringLiteral("TESTER");
inline const QString kPassword = QStringLiteral("s3cret-Pass");
inline const QString kRolePassword = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");

// The database file and its settings file (0600), with the plant's rows.
class Plant
{
public:
    Plant();
    const QString &databasePath() const { return m_database; }
    const QString &settingsPath() const { return m_settings; }
    QString folder() const { return m_dir.path(); }
    // Writes another settings file whose database is `databasePath`.
    QString settingsFor(const QString &databasePath, const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_settings;
};

// The module's objects as its start-up makes them, connected to a fresh plant.
class WindowTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of the session's selection lists under `key`, column NUMERO (as
    // integers) or CARACTER, in the order the table returns them (the order written).
    QStringList clausulaIn(int key) const;
    void exec(const QString &oracleSql) const; // a statement on the module's connection

    std::unique_ptr<Plant> plant;
    std::unique_ptr<data::TGlobal_Library> library;
    std::unique_ptr<forms::TF_PesquisaGlobal7Report> dialog;
};

// A report window as the run tests use it: created, today pinned to the
// plant's day at 14:00 and the footer's print time to 06/03/2024 08:00,
// shown and active (a test failure when it does not become active).
std::unique_ptr<report::TF_RMapaRegistroPHV10> openReportWindow();

// Runs `action` once `window` is the visible modal window, from the event
// loop of whatever modal call is running; gives up after `timeoutMs`.
class WhenModal
{
public:
    WhenModal(std::function<QWidget *()> window, std::function<void(QWidget *)> action, int timeoutMs = 30000);
    bool ran() const { return m_ran; }

private:
    QTimer m_timer;
    int m_ticks = 0;
    bool m_ran = false;
};

// While alive, answers every message box that shows up (OK) and keeps its text.
class MessageBoxCatcher
{
public:
    MessageBoxCatcher();
    QStringList texts();

private:
    void sweep();
    QTimer m_timer;
    QStringList m_texts;
};

// Ticks the grid row `viewRow` of the multi-choice dialog with real events: a
// click on its tick cell, then Space if the click left it unticked.
void tickRow(forms::TF_PesquisaGlobal7Report &dialog, int viewRow);
// The dialog's rows, the value of the column after the tick column.
QStringList dialogValues(const forms::TF_PesquisaGlobal7Report &dialog);

} // namespace windowtest
