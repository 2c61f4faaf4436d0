// Temporary stand-in databases and raw SQLite helpers for the tests.
#include "TestDatabase.h"

#include "platform/db/Error.h"

namespace hostdbtest {

using platform::hostdb::detail::Statement;

// Creates the database file at `m_path` inside the object's `m_dir`, set up with the test user,
// password and role password.
TestDatabase::TestDatabase()
    : m_path(m_dir.filePath(QStringLiteral("host.db")))
{
    platform::hostdb::createDatabase(m_path, { kUser, kPassword, kRolePassword });
}

platform::hostdb::detail::Database TestDatabase::openRaw() const
{
    // Opens read-write without the create flag, so SQLite fails if the file does not already
    // exist.
    return platform::hostdb::detail::Database(m_path, SQLITE_OPEN_READWRITE);
}

void TestDatabase::exec(const QString &sql) const
{
    // Each call opens its own raw connection to the file.
    platform::hostdb::detail::Database db = openRaw();
    platform::hostdb::detail::exec(db.handle(), sql);
}

// Each cell is typed by its own SQLite storage class in the current row, so one column can mix
// types across rows. Integers come back as qlonglong and NULL as an invalid QVariant.
std::vector<std::vector<QVariant>> rows(sqlite3 *db, const QString &sql)
{
    Statement s(db, sql);
    std::vector<std::vector<QVariant>> result;
    while (s.step()) {
        std::vector<QVariant> row;
        for (int c = 0; c < sqlite3_column_count(s.handle()); ++c) {
            switch (sqlite3_column_type(s.handle(), c)) {
            case SQLITE_NULL:
                row.emplace_back();
                break;
            case SQLITE_INTEGER:
                row.emplace_back(qlonglong(s.columnInt(c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(s.columnDouble(c));
                break;
            case SQLITE_BLOB:
                row.emplace_back(s.columnBlob(c));
                break;
            default:
                row.emplace_back(s.columnText(c));
                break;
            }
        }
        result.push_back(std::move(row));
    }
    return result;
}

QVariant scalar(sqlite3 *db, const QString &sql)
{
    const auto r = rows(db, sql);
    // Throws DbError for an empty result, more than one row, or more than one column.
    if (r.size() != 1 || r.front().size() != 1)
        throw platform::db::DbError(QStringLiteral("expected one value from: ") + sql);
    return r.front().front();
}

// Returns the DbError message, or an empty string when the statement runs without one. Other
// exceptions propagate to the caller.
QString errorOf(sqlite3 *db, const QString &sql)
{
    try {
        rows(db, sql);
    } catch (const platform::db::DbError &e) {
        return e.message();
    }
    return {};
}

} // namespace hostdbtest
