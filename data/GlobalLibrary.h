// The module's single container of database context: the connection every
// query runs on, the session set-up that runs on each opening, the company
// change and the daily text log.
#pragma once

#include "data/ModuleSettings.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

namespace data {

class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    // Settings decide the driver of DBXConnection: "odbc" for the host's
    // Oracle, "sqlite" for the embedded stand-in.
    explicit TGlobal_Library(const ModuleSettings &settings, QObject *owner = nullptr);
    ~TGlobal_Library() override;

    platform::db::Connection DBXConnection;
    platform::db::Connection SQLconectionThreads; // kept closed: the module uses one session

    // DBSyncXE's steps: database, user name, password and "DEFAULT COMPANY"
    // from the host's settings text, then open (which runs the session set-up).
    // The parameters written before a failure stay in the connection.
    void applySettingsAndOpen(const SettingsText &settings);

    void SetEmpresa(double codigo_empresa);
    // Appends one line to the day's log file in "LogPDV/" beside the host's
    // program. Nothing of the module calls it.
    void SaveLog(const QString &msg, const QString &Nome);

    const ModuleSettings &settings() const { return m_settings; }

    // The folder SaveLog writes into and its clock; tests point them elsewhere.
    void setLogRoot(const QString &folder) { m_logRoot = folder; }
    void setLogClock(std::function<QDateTime()> clock) { m_logClock = std::move(clock); }

private:
    void FormCreate();
    void DBXConnectionAfterConnect(platform::db::Connection &connection);
    void configureDriver(platform::db::Connection &connection);

    ModuleSettings m_settings;
    QString m_logRoot;
    std::function<QDateTime()> m_logClock;
};

// The one instance, created by the module's start-up and released by LibExit.
extern TGlobal_Library *Global_Library;

// The connection every query of the module runs on; throws when the data
// module does not exist (a call after LibExit).
platform::db::Connection &dbConnection();

// Text of the role statement, after checking the password's form so that no
// setting can change what the statement does.
QString roleStatement(const QString &rolePassword);

} // namespace data
