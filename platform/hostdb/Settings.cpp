// Parsing and owner-only writing of the NAME=VALUE settings text.
#include "platform/hostdb/Settings.h"

#include "platform/compat/Files.h"
#include "platform/compat/QtCompat.h"
#include "platform/compat/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstdio>

namespace platform::hostdb {

Settings Settings::fromText(const QString &text)
{
    Settings s;
    // Compiled once. CRLF is tried before the single characters, so "\r\n" counts as one break,
    // not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    s.m_lines = text.split(lineBreak);
    // A final line break ends the last line; it does not start an empty one.
    if (!s.m_lines.isEmpty() && s.m_lines.last().isEmpty())
        s.m_lines.removeLast();
    return s;
}

Settings Settings::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2")
                                .arg(path, platform::compat::portugueseReason(file.errorString())));
    // The bytes are decoded as UTF-8 before splitting.
    return fromText(platform::compat::fromUtf8(file.readAll()));
}

int Settings::find(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        // The first '=' splits name from value, so a value may itself contain '='.
        const int eq = m_lines[i].indexOf(QLatin1Char('='));
        // No trimming: " PASSWORD=x" does not match "PASSWORD". The first matching line wins and
        // later duplicates are never reached.
        if (eq >= 0 && QStringView(m_lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Settings::value(const QString &name) const
{
    const int i = find(name);
    if (i < 0)
        return {};
    // Everything after the first '=', so "PASSWORD=a=b" reads as "a=b", and "PASSWORD=" reads as
    // an empty value.
    return m_lines[i].mid(m_lines[i].indexOf(QLatin1Char('=')) + 1);
}

bool Settings::contains(const QString &name) const
{
    return find(name) >= 0;
}

void Settings::setValue(const QString &name, const QString &value)
{
    // A line break would split the entry into two lines on the next fromText, and an '=' in the
    // name would move the split point, so either would read back differently.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('='))
        || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        throw SettingsError(QStringLiteral("Um nome ou valor de configuração não pode conter quebra de linha, nem um nome o sinal '='."));
    const QString line = name + QLatin1Char('=') + value;
    const int i = find(name);
    if (i >= 0)
        m_lines[i] = line;
    else
        m_lines << line;
}

QString Settings::toText() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QLatin1Char('\n');
    return text;
}

void Settings::save(const QString &path) const
{
    const QFileInfo target(path);
    // The temporary file sits in the target's directory under a random 8-digit hex suffix, e.g.
    // ".conn.txt.0a1b2c3d.tmp", so the final replace stays within one directory.
    const QString temp = target.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + target.fileName()
        + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    QFile file(temp);
    // Created with owner-only permissions from the first byte, so the
    // passwords are never readable by others, not even for a moment.
    QString error;
    if (!platform::compat::createNew(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner, error))
        throw SettingsError(QStringLiteral("Não foi possível gravar o arquivo de configuração %1: %2")
                                .arg(path, platform::compat::portugueseReason(error)));
    const QByteArray data = toText().toUtf8();
    // A short write or a failed flush both count as failure.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    // Permissions are set again after writing, so the result is owner-only regardless of what
    // createNew managed to apply.
    if (!written || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QFile::remove(temp);
        throw SettingsError(QStringLiteral("Não foi possível gravar o arquivo de configuração %1: %2")
                                .arg(path, platform::compat::portugueseReason(file.errorString())));
    }
    // An empty string means success; otherwise it holds the reason, and the temporary file is
    // removed so no copy of the passwords is left behind.
    const QString moved = platform::compat::replaceFile(temp, path);
    if (!moved.isEmpty()) {
        QFile::remove(temp);
        throw SettingsError(QStringLiteral("Não foi possível gravar o arquivo de configuração %1: %2")
                                .arg(path, platform::compat::portugueseReason(moved)));
    }
}

} // namespace platform::hostdb
