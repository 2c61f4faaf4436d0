// RAII wrappers over the SQLite C API used inside the stand-in database.
#include "platform/hostdb/Sqlite_p.h"

#include <utility>

namespace platform::hostdb::detail {

void throwSqlite(sqlite3 *db, const QString &context)
{
    // A null handle only arises when SQLite could not allocate one, hence the fixed out-of-memory
    // text.
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw db::DbError(context.isEmpty() ? text : context + QStringLiteral(": ") + text);
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    // The message sqlite3_exec allocates is freed with sqlite3_free. When none was produced, the
    // connection's message is used; sqlite3_free accepts a null pointer.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw db::DbError(text);
    }
}

void exec(sqlite3 *db, const QString &sql)
{
    // The temporary QByteArray lives until the end of the full expression, so the pointer stays
    // valid for the whole call.
    exec(db, sql.toUtf8().constData());
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // Only the first statement of sql is compiled; the tail is discarded because no tail pointer
    // is passed.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // The handle is cleared so the destructor never finalizes a half-built statement.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throwSqlite(db, {});
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

// The moved-from object keeps null handles, and finalizing null in its destructor is a no-op.
Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
{ }

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The old statement is finalized before taking over the other's, so it does not leak.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void Statement::check(int rc)
{
    if (rc != SQLITE_OK)
        throwSqlite(m_db, {});
}

Statement &Statement::bindNull(int pos)
{
    check(sqlite3_bind_null(m_stmt, pos));
    return *this;
}

Statement &Statement::bind(int pos, int64_t value)
{
    check(sqlite3_bind_int64(m_stmt, pos, value));
    return *this;
}

Statement &Statement::bind(int pos, double value)
{
    check(sqlite3_bind_double(m_stmt, pos, value));
    return *this;
}

Statement &Statement::bind(int pos, const QString &value)
{
    if (value.isNull())
        return bindNull(pos);
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, needed because utf8 is destroyed when this
    // method returns. An empty non-null QString binds '' rather than NULL.
    check(sqlite3_bind_text(m_stmt, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int pos, const char *utf8)
{
    if (!utf8)
        return bindNull(pos);
    check(sqlite3_bind_text(m_stmt, pos, utf8, -1, SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bindBlob(int pos, const QByteArray &value)
{
    if (value.isNull())
        return bindNull(pos);
    // An empty but non-null array binds a zero-length blob, not NULL.
    check(sqlite3_bind_blob(m_stmt, pos, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bindValue(int pos, sqlite3_value *value)
{
    check(sqlite3_bind_value(m_stmt, pos, value));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_errmsg holds the step's message only until the reset below.
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw db::DbError(text);
}

void Statement::run()
{
    // Rows are discarded. The reset readies the statement for another run but keeps its bindings.
    while (step()) { }
    sqlite3_reset(m_stmt);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_clear_bindings sets every parameter back to NULL; without it the next run would
    // reuse the old values.
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int col) const
{
    // Meaningful only while step has just returned true.
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

int64_t Statement::columnInt(int col) const
{
    // SQLite converts NULL to 0, so callers must check isNull to tell the two apart.
    return sqlite3_column_int64(m_stmt, col);
}

double Statement::columnDouble(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

QString Statement::columnText(int col) const
{
    if (isNull(col))
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    const QString result = QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, col));
    // Forces a non-null empty string, so SQL NULL (null QString) and '' (empty QString) stay
    // distinguishable.
    return result.isNull() ? QString(QLatin1String("")) : result;
}

QByteArray Statement::columnBlob(int col) const
{
    if (isNull(col))
        return {};
    const void *data = sqlite3_column_blob(m_stmt, col);
    // The size is read after fetching the blob pointer, the order SQLite requires for the size to
    // match that pointer.
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, col));
}

Database::Database(const QString &path, int flags)
{
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        // SQLite usually allocates a handle even when opening fails, and it must still be closed.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw db::DbError(path + QStringLiteral(": ") + text);
    }
    // Result codes returned on this connection then carry their extended detail.
    sqlite3_extended_result_codes(m_db, 1);
}

Database::~Database()
{
    close();
}

Database::Database(Database &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{ }

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

void Database::close()
{
    // close_v2 defers the real close until statements still alive elsewhere
    // are finalized, so a forgotten statement never leaks the handle.
    sqlite3_close_v2(m_db);
    // Clearing the pointer makes a second close call sqlite3_close_v2 with null, which does
    // nothing.
    m_db = nullptr;
}

Transaction::Transaction(sqlite3 *db)
    : m_db(db)
{
    // IMMEDIATE takes the write lock now, so a database locked by another writer fails here rather
    // than midway through the work.
    exec(db, "BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    exec(m_db, "COMMIT");
    // Cleared only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    m_open = false;
}

} // namespace platform::hostdb::detail
