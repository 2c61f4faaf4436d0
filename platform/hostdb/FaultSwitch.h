// A switch on the stand-in database that makes one statement fail, or drops a
// connection, so that tests and demos can show what every step of a run does
// after a database fault. Statements are counted across every stand-in
// connection of the process from the last arm() or record(), and only then:
// an idle switch keeps nothing. Production never sees it: Oracle is reached
// through ODBC, which has no dialect.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <set>

namespace platform::hostdb {

class FaultSwitch
{
public:
    enum class Kind {
        None,
        // The Nth statement fails with the message; the connection lives on.
        FailStatement,
        // The Nth statement fails with the message and the connection it ran on
        // is lost: every later statement on it fails with "ORA-03114: not
        // connected to ORACLE" until it is closed and opened again.
        DropConnection,
    };

    static FaultSwitch &instance();

    // Counting restarts; the fault fires once, on statement `at` (1 = the next).
    void arm(Kind kind, int at, const QString &message = QString());
    // Counting restarts with no fault armed.
    void record() { arm(Kind::None, 0); }
    // Disarms, stops counting and forgets what was seen; connections already
    // lost stay lost.
    void reset();

    int statementsSeen() const;
    // The text of every statement seen since arm() or record(), in order.
    QStringList statements() const;
    bool fired() const;

    static QString defaultMessage(Kind kind);

    // Called by the stand-in dialect.
    void beforeStatement(void *connection, const QString &sql);
    void connectionClosed(void *connection);

private:
    FaultSwitch() = default;

    mutable std::mutex m_mutex;
    bool m_counting = false;
    Kind m_kind = Kind::None;
    int m_at = 0;
    QString m_message;
    bool m_fired = false;
    QStringList m_statements;
    std::set<void *> m_lost;
};

} // namespace platform::hostdb
