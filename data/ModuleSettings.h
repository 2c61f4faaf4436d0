// Settings texts of the module: the host's NAME=VALUE connection settings
// handed to DBSyncXE, and the module's own settings (driver, ODBC driver
// name, role password), which come from the environment or a settings file
// in the same NAME=VALUE format, never from code.
#pragma once

#include <QString>
#include <QStringList>

namespace data {

// Lines separated by CR LF, CR or LF. A name is compared without regard to
// case and without trimming; the first line whose text before its first '='
// equals the name wins; the value is the rest of the line. Absent -> "".
class SettingsText
{
public:
    SettingsText() = default;
    explicit SettingsText(const QString &text);
    static SettingsText fromAnsi(const char *text); // null reads as empty

    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Names of the host's connection settings.
inline constexpr auto kServerName = "SERVER NAME";
inline constexpr auto kUserName = "USER NAME";
inline constexpr auto kPassword = "PASSWORD";
inline constexpr auto kDefaultCompany = "DEFAULT COMPANY";
// Names of the module's own settings.
inline constexpr auto kDriver = "DRIVER"; // "odbc" (production) or "sqlite" (embedded stand-in)
inline constexpr auto kOdbcDriver = "ODBC DRIVER";
inline constexpr auto kOdbcDsn = "ODBC DSN"; // a data source the administrator set up, instead of a driver
inline constexpr auto kOdbcDatabaseKeyword = "ODBC DATABASE KEYWORD"; // DBQ unless the driver names it otherwise
inline constexpr auto kRolePassword = "ROLE PASSWORD";

// Values are taken as written, like every value of a settings text: no
// blanks are trimmed, so what the file shows is what the module uses.
struct ModuleSettings
{
    QString driver = QStringLiteral("odbc");
    QString odbcDriver;
    QString odbcDsn;
    QString odbcDatabaseKeyword = QStringLiteral("DBQ");
    QString rolePassword; // never logged nor shown

    // The file named by PHMAP_SETTINGS, then the environment, which wins
    // (PHMAP_DRIVER, PHMAP_ODBC_DRIVER, PHMAP_ODBC_DSN, PHMAP_ROLE_PASSWORD).
    static ModuleSettings load();
    static ModuleSettings fromFile(const QString &path);
    static ModuleSettings fromText(const SettingsText &text);
};

// The one reader of settings files, for the module and every command: UTF-8
// NAME=VALUE lines of at most kSettingsFileLimit bytes; a file that holds PASSWORD or ROLE PASSWORD must be
// readable by its owner only. Throws std::runtime_error naming the file and
// the system's reason, never the content.
SettingsText readSettingsFile(const QString &path);
// The largest settings file readSettingsFile takes, in bytes.
inline constexpr qint64 kSettingsFileLimit = 64 * 1024;

// Throws std::runtime_error when the file that holds passwords is readable by
// others than its owner.
void checkPrivateFile(const QString &path);

// The host's connection settings that opening needs, by name, when they are
// missing or empty ("SERVER NAME", "USER NAME"); empty when all are there.
QStringList missingConnectionSettings(const SettingsText &text);

} // namespace data
