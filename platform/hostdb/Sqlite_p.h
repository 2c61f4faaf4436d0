// Small RAII layer over the SQLite C API for the stand-in's own work (schema,
// accounts, packages, demo data): statements finalize in their destructor and
// every failure becomes a DbError carrying SQLite's message.
#pragma once

#include "platform/db/Error.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace platform::hostdb::detail {

[[noreturn]] void throwSqlite(sqlite3 *db, const QString &context);

// Runs one or more statements without results.
void exec(sqlite3 *db, const char *sql);
void exec(sqlite3 *db, const QString &sql);

class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *handle() const { return m_stmt; }

    // Positions are 1-based, as in SQLite.
    Statement &bindNull(int pos);
    Statement &bind(int pos, int64_t value);
    Statement &bind(int pos, int value) { return bind(pos, int64_t(value)); }
    Statement &bind(int pos, double value);
    Statement &bind(int pos, const QString &value); // a null QString binds NULL
    Statement &bind(int pos, const char *utf8); // nullptr binds NULL
    Statement &bindBlob(int pos, const QByteArray &value);
    Statement &bindValue(int pos, sqlite3_value *value);

    bool step(); // true while a row is available; throws on failure
    void run(); // steps to the end and resets
    void reset(); // also clears the bindings

    bool isNull(int col) const;
    int64_t columnInt(int col) const;
    double columnDouble(int col) const;
    QString columnText(int col) const; // null reads as a null QString
    QByteArray columnBlob(int col) const;

private:
    void check(int rc);
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Owns a connection opened by this layer (not by the database-access layer).
class Database
{
public:
    Database() = default;
    Database(const QString &path, int flags);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;

    sqlite3 *handle() const { return m_db; }
    void close(); // idempotent

private:
    sqlite3 *m_db = nullptr;
};

// An open transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

} // namespace platform::hostdb::detail
