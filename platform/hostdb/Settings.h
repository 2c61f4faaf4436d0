// The connection settings text shared by the host program, the command line
// and the module: NAME=VALUE lines ("SERVER NAME", "USER NAME", "PASSWORD",
// "DEFAULT COMPANY" as the host hands them over, plus the module's own
// "DRIVER", "ODBC DRIVER" and "ROLE PASSWORD"). A name is matched without
// regard to case and without trimming; the first matching line wins.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace platform::hostdb {

class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class Settings
{
public:
    static constexpr const char *ServerName = "SERVER NAME";
    static constexpr const char *UserName = "USER NAME";
    static constexpr const char *Password = "PASSWORD";
    static constexpr const char *DefaultCompany = "DEFAULT COMPANY";
    static constexpr const char *Driver = "DRIVER"; // "sqlite" (stand-in) or "odbc"
    static constexpr const char *OdbcDriver = "ODBC DRIVER";
    static constexpr const char *RolePassword = "ROLE PASSWORD";

    Settings() = default;

    // Lines end with CR LF, CR or LF; lines without '=' are kept but match no name.
    static Settings fromText(const QString &text);
    // Reads a UTF-8 file; throws SettingsError naming the file when unreadable.
    static Settings load(const QString &path);

    QString value(const QString &name) const; // empty when absent
    bool contains(const QString &name) const;
    // Replaces the value of the first matching line, or appends a line.
    void setValue(const QString &name, const QString &value);

    QString toText() const; // one line per entry, LF line ends
    // Writes atomically, readable and writable by the owner only (0600),
    // also when the file existed with wider permissions before.
    void save(const QString &path) const;

    const QStringList &lines() const { return m_lines; }

private:
    int find(const QString &name) const;
    QStringList m_lines;
};

} // namespace platform::hostdb
