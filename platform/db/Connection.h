// A database connection: driver id, parameters, mapping rules and the
// after-connect event. Every statement commits on its own (auto-commit).
// A connection tracks its live queries and closes them when it closes.
#pragma once

#include "platform/db/DataType.h"
#include "platform/db/Dialect.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::db {

class Query;
class DriverConnection; // driver side, private to the layer

class Connection
{
public:
    // driverId: "sqlite" (SQLite C API; database = file path, never created
    // by opening) or "odbc" (unixODBC; database = the DBQ data source).
    explicit Connection(const QString &driverId = QStringLiteral("sqlite"));
    ~Connection(); // closes; queries still alive become closed, not dangling
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString driverId() const;
    void setDriverId(const QString &driverId); // only while closed
    QString connectionName() const;
    void setConnectionName(const QString &name);

    // Parameters: "Database", "User_Name", "Password" plus any extra named
    // parameter such as "DEFAULT COMPANY". Names compare case-insensitively.
    void setDatabase(const QString &database);
    QString database() const;
    void setUserName(const QString &userName);
    QString userName() const;
    void setPassword(const QString &password); // never logged nor shown
    void setParam(const QString &name, const QString &value); // add or replace
    void removeParam(const QString &name);
    bool hasParam(const QString &name) const;
    QString param(const QString &name) const; // empty when absent

    // ODBC only: the driver name of the connection string ({...} quoted).
    void setOdbcDriver(const QString &driverName);
    QString odbcDriver() const;
    // ODBC only: a data source name the administrator configured; when set,
    // it replaces the driver and database ("DSN=...;UID=...;PWD=...").
    void setOdbcDsn(const QString &dataSource);
    QString odbcDsn() const;
    // ODBC only: the keyword that carries "Database" in the connection
    // string; DBQ (Oracle's) unless a driver names it otherwise (the SQLite
    // ODBC driver of the tests takes "Database"). Letters and digits only.
    void setOdbcDatabaseKeyword(const QString &keyword);
    QString odbcDatabaseKeyword() const;

    void setLoginPrompt(bool on); // kept off: the module never shows a login dialog (no driver ever prompts)
    bool loginPrompt() const;

    void setMapRules(MapRules rules); // replaces every rule
    const MapRules &mapRules() const;

    void setDialect(std::shared_ptr<Dialect> dialect);
    Dialect *dialect() const;

    // Runs after every successful opening, with the connection already
    // usable; throwing fails the opening and the connection closes again
    // before open() rethrows.
    void setAfterConnect(std::function<void(Connection &)> handler);

    // Throws DbError with the database's message (never the password). Opening
    // an open connection does nothing.
    void open();
    void close(); // closes live queries first; idempotent
    bool connected() const;

    // Driver side (used by Query).
    DriverConnection *driverConnection() const;
    void registerQuery(Query *query);
    void unregisterQuery(Query *query);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::db
