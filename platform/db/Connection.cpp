// The connection: parameters, mapping rules, the after-connect event, and
// the driver behind it; it keeps the list of its live queries so that
// closing it closes them and destroying it leaves none dangling.
#include "platform/db/Connection.h"

#include "platform/db/Driver_p.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QList>
#include <QPair>
#include <algorithm>

namespace platform::db {

namespace {

    // The three standard parameters are stored in the same list as any other named parameter, so
    // setParam(QStringLiteral("database"), x) replaces the very entry setDatabase writes, because
    // names compare case-insensitively.
    const QString databaseParam = QStringLiteral("Database");
    const QString userNameParam = QStringLiteral("User_Name");
    const QString passwordParam = QStringLiteral("Password");

} // namespace

struct Connection::Private
{
    QString driverId;
    QString connectionName;
    // Replacing a value keeps the entry's place and the spelling of its name from the first
    // setting; only a new name is appended.
    QList<QPair<QString, QString>> params; // in order of first setting
    QString odbcDriver;
    QString odbcDsn;
    // The default holds until setOdbcDatabaseKeyword accepts a replacement, which must be
    // non-empty ASCII letters and digits.
    QString odbcDatabaseKeyword = QStringLiteral("DBQ");
    bool loginPrompt = false;
    MapRules mapRules;
    std::shared_ptr<Dialect> dialect;
    std::function<void(Connection &)> afterConnect;
    std::unique_ptr<DriverConnection> driver;
    // Not owned: each Query adds and removes itself through registerQuery and unregisterQuery, and
    // close() and the destructor walk this list.
    std::vector<Query *> queries;

    // Linear search returning the index of the first entry whose name matches ignoring case, or
    // -1; with params [("Database", "x")], indexOf("DATABASE") gives 0.
    qsizetype indexOf(const QString &name) const
    {
        for (qsizetype i = 0; i < params.size(); ++i) {
            if (params[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

Connection::Connection(const QString &driverId)
    : d(std::make_unique<Private>())
{
    d->driverId = driverId;
}

Connection::~Connection()
{
    // Closing first closes every live query and the driver before the queries are detached.
    close();
    // Queries that outlive the connection stay valid objects that refuse to run.
    const std::vector<Query *> queries = std::move(d->queries);
    d->queries.clear();
    for (Query *q : queries)
        q->detachFromConnection();
}

QString Connection::driverId() const
{
    return d->driverId;
}

void Connection::setDriverId(const QString &driverId)
{
    // open() picks the driver from this id, so changing it under an open driver would leave the
    // two out of step.
    if (connected())
        throw DbError(QStringLiteral("O driver de uma conexão aberta não pode ser trocado"));
    d->driverId = driverId;
}

QString Connection::connectionName() const
{
    return d->connectionName;
}

void Connection::setConnectionName(const QString &name)
{
    d->connectionName = name;
}

void Connection::setDatabase(const QString &database)
{
    setParam(databaseParam, database);
}

QString Connection::database() const
{
    return param(databaseParam);
}

void Connection::setUserName(const QString &userName)
{
    setParam(userNameParam, userName);
}

QString Connection::userName() const
{
    return param(userNameParam);
}

void Connection::setPassword(const QString &password)
{
    setParam(passwordParam, password);
}

void Connection::setParam(const QString &name, const QString &value)
{
    const qsizetype i = d->indexOf(name);
    // An absent name is appended at the end; a present one keeps its position and original
    // spelling and takes the new value.
    if (i < 0)
        d->params.append({ name, value });
    else
        d->params[i].second = value;
}

void Connection::removeParam(const QString &name)
{
    const qsizetype i = d->indexOf(name);
    // Removing an absent name does nothing.
    if (i >= 0)
        d->params.removeAt(i);
}

bool Connection::hasParam(const QString &name) const
{
    return d->indexOf(name) >= 0;
}

QString Connection::param(const QString &name) const
{
    const qsizetype i = d->indexOf(name);
    // An absent parameter and one set to an empty value both read as empty here; hasParam tells
    // them apart.
    return i < 0 ? QString() : d->params[i].second;
}

void Connection::setOdbcDriver(const QString &driverName)
{
    d->odbcDriver = driverName;
}

QString Connection::odbcDriver() const
{
    return d->odbcDriver;
}

void Connection::setOdbcDsn(const QString &dataSource)
{
    d->odbcDsn = dataSource;
}

QString Connection::odbcDsn() const
{
    return d->odbcDsn;
}

void Connection::setOdbcDatabaseKeyword(const QString &keyword)
{
    // The keyword is pasted into the connection string unquoted.
    const bool plain = !keyword.isEmpty() && std::all_of(keyword.begin(), keyword.end(), [](QChar c) {
        return c.isLetterOrNumber() && c.unicode() < 128;
    });
    // On rejection the previous keyword stays; "DBQ" passes, "DB Q" or a keyword with an accented
    // letter throws.
    if (!plain)
        throw DbError(QStringLiteral("Palavra-chave de banco de dados ODBC inválida: '%1'").arg(keyword));
    d->odbcDatabaseKeyword = keyword;
}

QString Connection::odbcDatabaseKeyword() const
{
    return d->odbcDatabaseKeyword;
}

void Connection::setLoginPrompt(bool on)
{
    d->loginPrompt = on;
}

bool Connection::loginPrompt() const
{
    return d->loginPrompt;
}

void Connection::setMapRules(MapRules rules)
{
    d->mapRules = std::move(rules);
}

const MapRules &Connection::mapRules() const
{
    return d->mapRules;
}

void Connection::setDialect(std::shared_ptr<Dialect> dialect)
{
    // The dialect reaches the driver only through DriverSettings at opening, so it is fixed while
    // connected.
    if (connected())
        throw DbError(QStringLiteral("O dialeto de uma conexão aberta não pode ser trocado"));
    d->dialect = std::move(dialect);
}

Dialect *Connection::dialect() const
{
    return d->dialect.get();
}

void Connection::setAfterConnect(std::function<void(Connection &)> handler)
{
    d->afterConnect = std::move(handler);
}

void Connection::open()
{
    // Already open: the settings are not re-read and afterConnect does not run again.
    if (connected())
        return;
    std::unique_ptr<DriverConnection> driver;
    // The id matches ignoring case, so "SQLite" and "ODBC" work too; an unknown id throws before
    // anything is opened.
    if (d->driverId.compare(u"sqlite", Qt::CaseInsensitive) == 0)
        driver = createSqliteDriver();
    else if (d->driverId.compare(u"odbc", Qt::CaseInsensitive) == 0)
        driver = createOdbcDriver();
    else
        throw DbError(QStringLiteral("Driver de banco de dados desconhecido: '%1'").arg(d->driverId));

    DriverSettings settings;
    settings.info.database = database();
    settings.info.userName = userName();
    settings.info.password = param(passwordParam);
    settings.odbcDriver = d->odbcDriver;
    settings.odbcDsn = d->odbcDsn;
    settings.odbcDatabaseKeyword = d->odbcDatabaseKeyword;
    settings.dialect = d->dialect;
    // Messages carry no secret to begin with: the drivers' own texts never
    // hold the password, and the ODBC driver takes the secret values out of
    // whatever a third-party driver echoes (withoutSecrets), so nothing is
    // masked here.
    driver->open(settings);
    // The new driver is stored only after its open() returned; if open() throws, the local pointer
    // destroys it and d->driver is left untouched.
    d->driver = std::move(driver);

    // The handler runs with d->driver already set, so connected() is true and it can run queries
    // on this connection.
    if (!d->afterConnect)
        return;
    try {
        d->afterConnect(*this);
    } catch (...) {
        // A failing handler leaves the connection closed, and the caller receives the handler's
        // own exception.
        close();
        throw;
    }
}

void Connection::close()
{
    // Queries close even when no driver is held, before the driver they read from goes away.
    for (Query *q : d->queries)
        q->close();
    if (d->driver) {
        d->driver->close();
        // Resetting the driver makes a second close() skip this block, so closing twice is
        // harmless.
        d->driver.reset();
    }
}

bool Connection::connected() const
{
    // A driver object alone is not enough; it must also report itself open.
    return d->driver && d->driver->isOpen();
}

DriverConnection *Connection::driverConnection() const
{
    return d->driver.get();
}

void Connection::registerQuery(Query *query)
{
    d->queries.push_back(query);
}

void Connection::unregisterQuery(Query *query)
{
    // Removes every occurrence of the pointer; an unknown pointer leaves the list unchanged.
    d->queries.erase(std::remove(d->queries.begin(), d->queries.end(), query), d->queries.end());
}

} // namespace platform::db
