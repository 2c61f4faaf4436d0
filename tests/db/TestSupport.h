// Support of the database-layer tests and benchmark: an empty database file
// made with SQLite itself (the driver never creates one), and the SQLite ODBC
// driver registered in a private odbcinst.ini, so no system setup is needed.
#pragma once

#include "platform/db/DataType.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <ostream>
#include <sqlite3.h>
#include <stdexcept>

namespace platform::db {
// Test failures name the type instead of dumping its bytes.
inline void PrintTo(DataType type, std::ostream *os)
{
    *os << dataTypeName(type).toStdString();
}
} // namespace platform::db

namespace dbtest {

// The name under which the tests register the SQLite ODBC driver.
inline QString odbcDriverName()
{
    return QStringLiteral("PHMAP SQLite3 test driver");
}

// The driver of tests/db/EchoOdbcDriver.c, built by the tests.
inline QString echoOdbcDriverName()
{
    return QStringLiteral("PHMAP echoing test driver");
}

inline QString findSqliteOdbcLibrary()
{
    const QByteArray fromEnv = qgetenv("PHMAP_SQLITE_ODBC_DRIVER");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QStringList candidates;
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &multiarch : lib.entryList(QStringList { QStringLiteral("*-linux-gnu*") }, QDir::Dirs))
        candidates << lib.filePath(multiarch + QStringLiteral("/odbc/libsqlite3odbc.so"));
    candidates << QStringLiteral("/usr/lib/odbc/libsqlite3odbc.so") << QStringLiteral("/usr/lib64/libsqlite3odbc.so")
               << QStringLiteral("/usr/local/lib/libsqlite3odbc.so");
    for (const QString &c : candidates) {
        if (QFileInfo::exists(c))
            return c;
    }
    return {};
}

// Writes odbcinst.ini (and an empty odbc.ini) into `folder` and points
// unixODBC at it. Must run before the first ODBC call of the process.
// Returns the driver library found, empty when none is installed.
inline QString registerOdbcDriver(const QString &folder)
{
    const QString library = findSqliteOdbcLibrary();
    QFile inst(QDir(folder).filePath(QStringLiteral("odbcinst.ini")));
    if (!inst.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write odbcinst.ini");
    inst.write(QStringLiteral("[%1]\nDescription=SQLite3 ODBC driver for the tests\nDriver=%2\n")
                   .arg(odbcDriverName(), library)
                   .toUtf8());
#ifdef PHMAP_ECHO_ODBC_DRIVER
    inst.write(QStringLiteral("[%1]\nDescription=Echoes what it is given into its errors\nDriver=%2\n")
                   .arg(echoOdbcDriverName(), QStringLiteral(PHMAP_ECHO_ODBC_DRIVER))
                   .toUtf8());
#endif
    inst.close();
    QFile ini(QDir(folder).filePath(QStringLiteral("odbc.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write odbc.ini");
    ini.close();
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(QDir(folder).filePath(QStringLiteral("odbc.ini"))));
    return library;
}

// A new, empty SQLite database file (optionally in write-ahead-log mode).
inline void createDatabaseFile(const QString &path, bool wal = false)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(
        QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && wal)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Writing something makes it a real database file, not a zero-length one.
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot create the test database");
}

} // namespace dbtest
