// Session state, role gate (SQLite authorizer) and company of one connection
// to the stand-in host database.
#include "platform/hostdb/HostSession.h"

#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/Schema.h"

namespace platform::hostdb {

HostSession::HostSession(sqlite3 *db, const QString &userName)
    : m_db(db)
    , m_userName(userName.toUpper())
{ }

HostSession::~HostSession()
{
    close();
}

std::shared_ptr<HostSession> HostSession::install(sqlite3 *db, const QString &userName)
{
    // Plain new is used because the constructor is private and std::make_shared cannot reach it.
    std::shared_ptr<HostSession> session(new HostSession(db, userName));
    {
        Trusted trusted(*session);
        createSessionTables(db);
    }
    // The session pointer becomes the authorizer's user data. The shared_ptr returned here, and
    // the ones held by the package registrations, keep that pointer valid until close() removes
    // the authorizer.
    sqlite3_set_authorizer(db, &HostSession::authorize, session.get());
    installPackages(session);
    return session;
}

void HostSession::close()
{
    if (!m_db)
        return;
    // Cached statements are finalized before the authorizer is removed and m_db is cleared, so no
    // prepared statement still refers to the connection when it closes.
    m_statements.clear();
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    m_db = nullptr;
}

int HostSession::authorize(void *self, int action, const char *a, const char *, const char *, const char *)
{
    auto *s = static_cast<HostSession *>(self);
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        break;
    default:
        return SQLITE_OK;
    }
    if (s->m_trusted > 0 || !a)
        return SQLITE_OK;
    const QString table = QString::fromUtf8(a);
    if (isAccountTable(table))
        return SQLITE_DENY;
    if (isHostTable(table) && !s->roleEnabled())
        return SQLITE_DENY;
    return SQLITE_OK;
}

void HostSession::setRole(const QString &role, const QString &password)
{
    if (!m_db)
        throw db::DbError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    RoleCheck check;
    {
        // checkRole reads the account tables, which the authorizer denies outside a Trusted scope.
        Trusted trusted(*this);
        check = checkRole(m_db, m_userName, role, password);
    }
    switch (check) {
    case RoleCheck::Enabled:
        m_role = role.toUpper();
        return;
    case RoleCheck::NotGranted:
        throw db::DbError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role.toUpper()));
    case RoleCheck::WrongPassword:
        throw db::DbError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role.toUpper()));
    }
}

void HostSession::setCompany(double company)
{
    // Code 0 skips the existence check, so the company can always be reset to 0. The 'g', 15
    // format prints 12.0 as "12".
    if (company != 0) {
        detail::Statement &exists = cached("SELECT 1 FROM NEXOR_FIS__EMPRESA WHERE CODIGO_EMPRESA = ?");
        // Trusted comes after cached() because cached() opens its own scope for preparing.
        // Resetting before binding discards any earlier state, and resetting after the step ends
        // the read.
        Trusted trusted(*this);
        exists.reset();
        exists.bind(1, company);
        const bool found = exists.step();
        exists.reset();
        if (!found)
            throw db::DbError(QStringLiteral("ORA-20001: Empresa %1 não cadastrada.").arg(company, 0, 'g', 15));
    }
    m_company = company;
}

void HostSession::setNlsParameters()
{
    if (m_nlsHandler)
        m_nlsHandler();
    m_nlsSet = true;
}

detail::Statement &HostSession::cached(const char *sql)
{
    if (!m_db)
        throw db::DbError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    // The map is keyed on the pointer value of the SQL text, not on the text itself. Each call
    // site's literal is therefore prepared once, and the same text at another address is prepared
    // again.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        Trusted trusted(*this);
        // SQLite consults the authorizer while preparing, so preparation needs the Trusted scope
        // to reach the host tables.
        it = m_statements.emplace(sql, detail::Statement(m_db, QString::fromUtf8(sql))).first;
    }
    return it->second;
}

} // namespace platform::hostdb
