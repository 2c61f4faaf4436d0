// Parsing of the NAME=VALUE settings texts and loading of the module's own settings.
#include "data/ModuleSettings.h"

#include "platform/compat/QtCompat.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>
#include <sys/stat.h>

namespace data {

SettingsText::SettingsText(const QString &text)
{
    // CR LF, lone CR and lone LF all end a line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.split(lineBreak);
}

SettingsText SettingsText::fromAnsi(const char *text)
{
    if (!text)
        return SettingsText();
    // The host's text is in the system's 8-bit code page.
    return SettingsText(platform::compat::fromSystem8Bit(QByteArray(text)));
}

QString SettingsText::value(const QString &name) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool SettingsText::contains(const QString &name) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void checkPrivateFile(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw std::runtime_error(("Arquivo de configuração não encontrado: " + path).toStdString());
    if (st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH))
        throw std::runtime_error(("O arquivo de configuração " + path
                                     + " contém senhas e pode ser lido por outros usuários; "
                                       "restrinja-o ao dono (chmod 600).")
                                     .toStdString());
}

ModuleSettings ModuleSettings::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Não foi possível ler o arquivo de configuração " + path).toStdString());
    const SettingsText text(platform::compat::fromUtf8(file.readAll()));
    if (text.contains(QLatin1String(kRolePassword)) || text.contains(QLatin1String(kPassword)))
        checkPrivateFile(path);
    ModuleSettings s;
    if (text.contains(QLatin1String(kDriver)))
        s.driver = text.value(QLatin1String(kDriver)).trimmed().toLower();
    s.odbcDriver = text.value(QLatin1String(kOdbcDriver)).trimmed();
    s.rolePassword = text.value(QLatin1String(kRolePassword)).trimmed();
    return s;
}

ModuleSettings ModuleSettings::load()
{
    ModuleSettings s;
    const QString file = qEnvironmentVariable("PHMAP_SETTINGS");
    if (!file.isEmpty())
        s = fromFile(file);
    if (qEnvironmentVariableIsSet("PHMAP_DRIVER"))
        s.driver = qEnvironmentVariable("PHMAP_DRIVER").trimmed().toLower();
    if (qEnvironmentVariableIsSet("PHMAP_ODBC_DRIVER"))
        s.odbcDriver = qEnvironmentVariable("PHMAP_ODBC_DRIVER").trimmed();
    if (qEnvironmentVariableIsSet("PHMAP_ROLE_PASSWORD"))
        s.rolePassword = qEnvironmentVariable("PHMAP_ROLE_PASSWORD").trimmed();
    return s;
}

} // namespace data
