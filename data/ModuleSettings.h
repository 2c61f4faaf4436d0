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
inline constexpr auto kRolePassword = "ROLE PASSWORD";

struct ModuleSettings
{
    QString driver = QStringLiteral("odbc");
    QString odbcDriver;
    QString rolePassword; // never logged nor shown

    // Environment first (PHMAP_DRIVER, PHMAP_ODBC_DRIVER, PHMAP_ROLE_PASSWORD),
    // then the file named by PHMAP_SETTINGS. A settings file that holds a
    // password and is readable by group or others is refused: the error
    // names the file, not its content.
    static ModuleSettings load();
    static ModuleSettings fromFile(const QString &path);
};

// Throws std::runtime_error when the file that holds passwords is readable by
// others than its owner.
void checkPrivateFile(const QString &path);

} // namespace data
