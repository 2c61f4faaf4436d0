// One database session of the stand-in host database: the logged-in user,
// the company set through PKG_NEXOR, the role that opens the host's tables,
// and the stored packages registered on the connection.
//
// States of the role gate (enforced by the connection's authorizer):
//   logged in --SET ROLE ok--> role enabled (host tables readable/writable)
//   a failed SET ROLE leaves the state as it was.
// The bookkeeping tables (ORA__*) are never reachable from a statement; the
// packages read what they need with the definer's rights (trusted scope).
#pragma once

#include "platform/hostdb/Sqlite_p.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace platform::hostdb {

class HostSession
{
public:
    // Registers the authorizer, the packages and the session's temporary
    // tables on an open connection whose login has been checked. The
    // functions keep the session alive as long as the connection has them.
    static std::shared_ptr<HostSession> install(sqlite3 *db, const QString &userName);

    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // Finalizes the packages' statements and removes the authorizer, so the
    // connection can close; the functions then fail with "session closed".
    void close();
    bool isClosed() const { return m_db == nullptr; }

    sqlite3 *db() const { return m_db; }
    const QString &userName() const { return m_userName; } // capitals

    // SET ROLE: throws DbError with Oracle's message when the role is not
    // granted to the user or the password is wrong.
    void setRole(const QString &role, const QString &password);
    bool roleEnabled() const { return !m_role.isEmpty(); }

    // PKG_NEXOR company: 0 at first. A non-zero code missing from
    // NEXOR_FIS.EMPRESA is rejected and the company stays as it was.
    double company() const { return m_company; }
    void setCompany(double company);

    // SET_NLS_PARAMETERS hands the change to the dialect layer, which owns the
    // date format and numeric characters.
    void setNlsHandler(std::function<void()> handler) { m_nlsHandler = std::move(handler); }
    void setNlsParameters();
    bool nlsParametersSet() const { return m_nlsSet; }

    // A statement of the packages, prepared once per session.
    detail::Statement &cached(const char *sql);

    // While a Trusted object lives, the authorizer lets the packages read the
    // host's tables whatever role the session has (definer's rights).
    class Trusted
    {
    public:
        explicit Trusted(HostSession &s)
            : m_s(s)
        {
            ++m_s.m_trusted;
        }
        ~Trusted() { --m_s.m_trusted; }
        Trusted(const Trusted &) = delete;
        Trusted &operator=(const Trusted &) = delete;

    private:
        HostSession &m_s;
    };

private:
    HostSession(sqlite3 *db, const QString &userName);
    static int authorize(
        void *self, int action, const char *a, const char *b, const char *database, const char *trigger);

    sqlite3 *m_db;
    QString m_userName;
    QString m_role;
    double m_company = 0;
    bool m_nlsSet = false;
    int m_trusted = 0;
    std::function<void()> m_nlsHandler;
    std::map<const char *, detail::Statement> m_statements;
};

// Registers the stored packages (flattened names, e.g.
// NEXOR__PKG_NEXOR__SET_EMPRESA) on the session's connection.
void installPackages(const std::shared_ptr<HostSession> &session);

} // namespace platform::hostdb
