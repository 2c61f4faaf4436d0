// Parsing of the NAME=VALUE settings texts and loading of the module's own settings.
#include "data/ModuleSettings.h"

#include "platform/compat/Environment.h"
#include "platform/compat/Files.h"
#include "platform/compat/QtCompat.h"
#include "platform/compat/SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace data {

// Only splits: no line is trimmed or dropped, so a text ending in a line break gives an empty last
// line, which has no '=' and never matches a name.
SettingsText::SettingsText(const QString &text)
{
    // CR LF, lone CR and lone LF all end a line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.split(lineBreak);
}

SettingsText SettingsText::fromAnsi(const char *text)
{
    // A null pointer gives a text with no lines: value() then returns an empty string and
    // contains() returns false for every name.
    if (!text)
        return SettingsText();
    // The host's text is in the system's 8-bit code page.
    return SettingsText(platform::compat::fromSystem8Bit(QByteArray(text)));
}

QString SettingsText::value(const QString &name) const
{
    // Lines are scanned in order and the first match returns, so a repeated name keeps its first
    // value: "USER NAME=a" followed by "USER NAME=b" gives "a".
    for (const QString &line : m_lines) {
        // Only the first '=' splits a line: "ROLE PASSWORD=x=y" has the name "ROLE PASSWORD" and
        // the value "x=y". A line without '=' names nothing.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The whole text before the '=' is compared, blanks included, so "Driver=odbc" matches
        // "DRIVER" but "DRIVER =odbc" does not.
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    // An absent name and "NAME=" both give an empty string here; contains() is what tells them
    // apart.
    return {};
}

bool SettingsText::contains(const QString &name) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Same matching as value(), but true even when the value after the '=' is empty.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void checkPrivateFile(const QString &path)
{
    QString reason;
    if (platform::compat::accessibleOnlyByOwner(path, reason))
        return;
    throw std::runtime_error(("O arquivo de configuração " + path + " contém senhas e " + reason
                                 + "; restrinja-o ao dono (" + platform::compat::ownerOnlyHint(path) + ").")
                                 .toStdString());
}

SettingsText readSettingsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2")
                .arg(path, platform::compat::portugueseReason(file.errorString()))
                .toStdString());
    // A few lines of NAME=VALUE: whatever is longer (a device that never
    // ends, a file named by mistake) is refused before it fills the memory.
    const QByteArray bytes = file.read(kSettingsFileLimit + 1);
    // Reading one byte past the limit is what detects a larger file: a file of exactly 65536 bytes
    // is read whole and passes, while a longer one returns 65537 bytes and is refused.
    if (bytes.size() > kSettingsFileLimit)
        throw std::runtime_error(QStringLiteral("O arquivo de configuração %1 passa de %2 KiB: não é um arquivo de "
                                                "configuração (linhas NOME=VALOR).")
                                     .arg(path)
                                     .arg(kSettingsFileLimit / 1024)
                                     .toStdString());
    // A failure partway through shows only here, because a short read still passes the size test
    // above.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2")
                .arg(path, platform::compat::portugueseReason(file.errorString()))
                .toStdString());
    const SettingsText text(platform::compat::fromUtf8(bytes));
    // The test goes by name only: "PASSWORD=" with an empty value still needs an owner-only file,
    // while a password stored under any other name does not.
    if (text.contains(QLatin1String(kRolePassword)) || text.contains(QLatin1String(kPassword)))
        checkPrivateFile(path);
    return text;
}

ModuleSettings ModuleSettings::fromText(const SettingsText &text)
{
    ModuleSettings s;
    // An absent DRIVER keeps the default "odbc", but "DRIVER=" sets it to an empty string;
    // lowercasing makes "ODBC" and "odbc" the same.
    if (text.contains(QLatin1String(kDriver)))
        s.driver = text.value(QLatin1String(kDriver)).toLower();
    // Unlike driver and the database keyword, these three fields become an empty string when their
    // name is absent.
    s.odbcDriver = text.value(QLatin1String(kOdbcDriver));
    s.odbcDsn = text.value(QLatin1String(kOdbcDsn));
    if (text.contains(QLatin1String(kOdbcDatabaseKeyword)))
        s.odbcDatabaseKeyword = text.value(QLatin1String(kOdbcDatabaseKeyword));
    s.rolePassword = text.value(QLatin1String(kRolePassword));
    return s;
}

ModuleSettings ModuleSettings::fromFile(const QString &path)
{
    return fromText(readSettingsFile(path));
}

ModuleSettings ModuleSettings::load()
{
    using platform::compat::environmentVariable;
    ModuleSettings s;
    // When PHMAP_SETTINGS is unset or empty, no file is read and the defaults stand; a named file
    // that cannot be used throws out of load().
    const QString file = environmentVariable("PHMAP_SETTINGS").value_or(QString());
    if (!file.isEmpty())
        s = fromFile(file);
    // Each variable that environmentVariable returns replaces the file's value. PHMAP_DRIVER is
    // lowercased like DRIVER, and no variable overrides the database keyword.
    if (const auto driver = environmentVariable("PHMAP_DRIVER"))
        s.driver = driver->toLower();
    if (const auto odbcDriver = environmentVariable("PHMAP_ODBC_DRIVER"))
        s.odbcDriver = *odbcDriver;
    if (const auto dsn = environmentVariable("PHMAP_ODBC_DSN"))
        s.odbcDsn = *dsn;
    if (const auto rolePassword = environmentVariable("PHMAP_ROLE_PASSWORD"))
        s.rolePassword = *rolePassword;
    return s;
}

QStringList missingConnectionSettings(const SettingsText &text)
{
    QStringList missing;
    // Missing names come out in this fixed order: both absent gives ["SERVER NAME", "USER NAME"].
    // If the first matching line is empty, the name counts as missing even when a later line fills
    // it.
    for (const char *name : { kServerName, kUserName }) {
        if (text.value(QLatin1String(name)).isEmpty())
            missing << QLatin1String(name);
    }
    return missing;
}

} // namespace data
