// The stand-in host database as a dialect of the SQLite driver: on attach it
// checks the login, installs the Oracle function library, the stored packages,
// the role gate and the session's temporary tables; every statement is
// translated from Oracle SQL before it is prepared.
#pragma once

#include "platform/db/Dialect.h"

#include <QDateTime>
#include <functional>
#include <map>
#include <memory>

namespace platform::oracle {
class Translator;
struct Session;
} // namespace platform::oracle

namespace platform::hostdb {

class HostSession;

class StandInDialect : public db::Dialect
{
public:
    StandInDialect();
    ~StandInDialect() override;

    // Throws DbError "ORA-01017: invalid username/password; logon denied"
    // for a wrong user name or password, and a clear text for a file that is
    // no stand-in database.
    void attach(void *nativeHandle, const db::ConnectInfo &info) override;
    void detach(void *nativeHandle) override;
    QString translate(const QString &sql) override;
    // Where the fault switch (FaultSwitch) strikes.
    void beforeStatement(void *nativeHandle, const QString &sql) override;
    bool emptyStringIsNull() const override { return true; }

    // SYSDATE of the sessions attached from now on; unset is the local clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    struct Attached
    {
        std::shared_ptr<HostSession> host;
        std::shared_ptr<oracle::Session> oracle;
    };
    std::unique_ptr<oracle::Translator> m_translator;
    std::function<QDateTime()> m_clock;
    std::map<void *, Attached> m_sessions;
};

// One dialect object may serve several connections; each gets its own session.
std::shared_ptr<db::Dialect> makeStandInDialect();

} // namespace platform::hostdb
