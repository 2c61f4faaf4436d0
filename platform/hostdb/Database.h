// Creation of a stand-in host database file: schema, the login, the role
// NEXOR_USER protected by its own password, and the write-ahead log that keeps
// the module's one-row-per-statement commits cheap.
#pragma once

#include <QString>

namespace platform::hostdb {

inline constexpr const char *kRoleName = "NEXOR_USER";

struct DatabaseAccount
{
    QString userName; // stored in capitals, as Oracle does
    QString password;
    QString rolePassword; // password of NEXOR_USER
};

// Creates a new file; refuses an existing one (DbError), so nothing is lost.
// The companies the user may see (PERMISSAO_EMPRESA) are granted later with
// grantCompany(), once they exist.
void createDatabase(const QString &path, const DatabaseAccount &account);

// True when the file exists and holds a stand-in host database.
bool isStandInDatabase(const QString &path);

} // namespace platform::hostdb
