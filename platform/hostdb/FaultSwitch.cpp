#include "platform/hostdb/FaultSwitch.h"

#include "platform/db/Error.h"

namespace platform::hostdb {

FaultSwitch &FaultSwitch::instance()
{
    // A function-local static is built once on first use, and C++ makes that thread-safe. The
    // private constructor leaves this as the only instance.
    static FaultSwitch faults;
    return faults;
}

QString FaultSwitch::defaultMessage(Kind kind)
{
    switch (kind) {
    case Kind::DropConnection:
        return QStringLiteral("ORA-03113: end-of-file on communication channel");
    case Kind::FailStatement:
        return QStringLiteral("ORA-01013: user requested cancel of current operation");
    case Kind::None:
        break;
    }
    return QString();
}

void FaultSwitch::arm(Kind kind, int at, const QString &message)
{
    const std::lock_guard lock(m_mutex);
    m_counting = true;
    m_kind = kind;
    m_at = at;
    m_message = message.isEmpty() ? defaultMessage(kind) : message;
    m_fired = false;
    m_statements.clear();
}

void FaultSwitch::reset()
{
    const std::lock_guard lock(m_mutex);
    m_counting = false;
    m_kind = Kind::None;
    m_fired = false;
    m_statements.clear();
}

int FaultSwitch::statementsSeen() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_statements.size());
}

QStringList FaultSwitch::statements() const
{
    const std::lock_guard lock(m_mutex);
    return m_statements;
}

bool FaultSwitch::fired() const
{
    const std::lock_guard lock(m_mutex);
    return m_fired;
}

void FaultSwitch::beforeStatement(void *connection, const QString &sql)
{
    const std::lock_guard lock(m_mutex);
    // The text is appended before the lost-connection check, so statements refused with ORA-03114
    // still count toward the armed position.
    if (m_counting)
        m_statements << sql;
    if (!m_lost.empty() && m_lost.count(connection))
        throw db::DbError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    // The count includes the current statement. For arm(FailStatement, 3), the first two
    // statements pass and the third sees size 3 == m_at and throws. m_fired stops any later
    // statement from matching again.
    if (m_kind == Kind::None || m_fired || m_statements.size() != m_at)
        return;
    m_fired = true;
    if (m_kind == Kind::DropConnection)
        m_lost.insert(connection);
    throw db::DbError(m_message);
}

void FaultSwitch::connectionClosed(void *connection)
{
    const std::lock_guard lock(m_mutex);
    m_lost.erase(connection);
}

} // namespace platform::hostdb
