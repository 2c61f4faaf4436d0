// Test support: a fresh stand-in database file in a temporary folder, with a
// known login and role password, and raw SQLite access for hand-made rows.
#pragma once

#include "platform/hostdb/Database.h"
#include "platform/hostdb/Sqlite_p.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <ostream>
#include <vector>

// GoogleTest prints QStrings (and lists of them) as text in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace hostdbtest {

inline const QString kUser = QStringLiteral("tester"); // stored as TESTER
inline const QString kPassword = QStringLiteral("s3cret-Pass");
inline const QString kRolePassword = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012"); // 29 characters

class TestDatabase
{
public:
    TestDatabase(); // creates the schema, the login and the role
    const QString &path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

    // A raw connection without the role gate, for writing fixtures.
    platform::hostdb::detail::Database openRaw() const;
    void exec(const QString &sql) const; // one or more statements on a raw connection

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Every row of a raw statement, each cell as SQLite returns it (null as an
// invalid QVariant).
std::vector<std::vector<QVariant>> rows(sqlite3 *db, const QString &sql);
// The single value of a raw statement; throws DbError when it fails.
QVariant scalar(sqlite3 *db, const QString &sql);
// The error text of a raw statement that is expected to fail (empty if it ran).
QString errorOf(sqlite3 *db, const QString &sql);

} // namespace hostdbtest
