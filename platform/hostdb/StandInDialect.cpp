// Joins the stand-in host database to the SQLite driver: login check, Oracle
// function library, stored packages, role gate and session tables on attach;
// Oracle-to-SQLite translation of every statement.
#include "platform/hostdb/StandInDialect.h"

#include "platform/db/Error.h"
#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/FaultSwitch.h"
#include "platform/hostdb/HostSession.h"
#include "platform/hostdb/Sqlite_p.h"
#include "platform/oracle/Library.h"
#include "platform/oracle/Session.h"
#include "platform/oracle/Translator.h"

namespace platform::hostdb {

namespace {

    bool holdsStandInSchema(sqlite3 *db)
    {
        try {
            detail::Statement q(db, QStringLiteral("SELECT 1 FROM ORA__PROPERTIES WHERE NAME = 'STAND_IN_SCHEMA'"));
            return q.step();
        } catch (const db::DbError &) {
            return false;
        }
    }

} // namespace

StandInDialect::StandInDialect()
    : m_translator(std::make_unique<oracle::Translator>())
{ }

StandInDialect::~StandInDialect()
{
    for (auto &[handle, attached] : m_sessions)
        attached.host->close();
}

void StandInDialect::attach(void *nativeHandle, const db::ConnectInfo &info)
{
    auto *db = static_cast<sqlite3 *>(nativeHandle);
    // Oracle answers an unknown service name with a TNS error; a clear text
    // serves the people who pick a file here better.
    if (!holdsStandInSchema(db))
        throw db::DbError(QStringLiteral("%1 não é um banco de dados substituto do sistema (crie um com phmap demo-db)").arg(info.database));
    if (!checkLogin(db, info.userName, info.password))
        throw db::DbError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));

    // The report's sorts and window functions spill into temporary b-trees:
    // kept in memory, with a page cache large enough for a day of readings,
    // they cost no file I/O. Set before the session's temporary tables exist.
    detail::exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768");

    auto oracleSession = std::make_shared<oracle::Session>();
    oracleSession->userName = info.userName;
    oracleSession->clock = m_clock;
    oracle::install(db, oracleSession);

    const std::shared_ptr<HostSession> host = HostSession::install(db, info.userName);
    try {
        const std::weak_ptr<HostSession> weakHost = host;
        oracleSession->onSetRole = [weakHost](const QString &role, const QString &password) {
            const std::shared_ptr<HostSession> h = weakHost.lock();
            if (!h)
                throw db::DbError(QStringLiteral("ORA-03114: not connected to ORACLE"));
            h->setRole(role, password);
        };
        // The host's NLS procedure: Brazilian dates and numbers, binary sort
        // (SQLite's own).
        const std::weak_ptr<oracle::Session> weakOracle = oracleSession;
        host->setNlsHandler([weakOracle] {
            if (const std::shared_ptr<oracle::Session> s = weakOracle.lock()) {
                s->nlsDateFormat = QStringLiteral("DD/MM/YYYY");
                s->decimalChar = QLatin1Char(',');
                s->groupChar = QLatin1Char('.');
            }
        });
        m_sessions[nativeHandle] = Attached { host, oracleSession };
    } catch (...) {
        host->close();
        throw;
    }
}

void StandInDialect::detach(void *nativeHandle)
{
    FaultSwitch::instance().connectionClosed(nativeHandle);
    const auto it = m_sessions.find(nativeHandle);
    if (it == m_sessions.end())
        return;
    it->second.host->close();
    m_sessions.erase(it);
}

void StandInDialect::beforeStatement(void *nativeHandle, const QString &sql)
{
    FaultSwitch::instance().beforeStatement(nativeHandle, sql);
}

QString StandInDialect::translate(const QString &sql)
{
    return m_translator->translate(sql);
}

std::shared_ptr<db::Dialect> makeStandInDialect()
{
    return std::make_shared<StandInDialect>();
}

} // namespace platform::hostdb
