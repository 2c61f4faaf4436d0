// Logins and password-protected roles of the stand-in database, kept as
// salted PBKDF2-HMAC-SHA256 hashes in its own bookkeeping tables. Passwords
// are never stored, logged or put into an error text.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace platform::hostdb {

struct PasswordHash
{
    QByteArray salt; // 16 random bytes
    QByteArray hash; // 32 bytes
    int iterations = 0;
};

// Iterations for new hashes: a login costs a few milliseconds.
inline constexpr int kPasswordIterations = 10000;

PasswordHash hashPassword(const QString &password, int iterations = kPasswordIterations);
bool verifyPassword(const QString &password, const PasswordHash &stored); // constant-time compare

// A random password of `length` characters drawn from upper-case letters and
// digits (the form of the module's role password: 29 characters).
QString generatePassword(int length = 29);

// User and role names follow Oracle's unquoted identifiers: compared and
// stored in capitals. All of these throw DbError on database failures.
void createUser(sqlite3 *db, const QString &userName, const QString &password);
void createRole(sqlite3 *db, const QString &role, const QString &password);
void grantRole(sqlite3 *db, const QString &userName, const QString &role);
// Lets the user see a company's data (read by NEXOR.PERMISSAO_EMPRESA).
void grantCompany(sqlite3 *db, const QString &userName, int company);

bool checkLogin(sqlite3 *db, const QString &userName, const QString &password);

enum class RoleCheck { Enabled, NotGranted, WrongPassword };
RoleCheck checkRole(sqlite3 *db, const QString &userName, const QString &role, const QString &password);

} // namespace platform::hostdb
