// The folder and the characters of the file names offered for a report's files.
#include "platform/reporting/OutputNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::reporting::output_names {

namespace {

    // The folder of the session's last file (empty before the first).
    QString &lastFolder()
    {
        static QString folder;
        return folder;
    }

    bool isFolder(const QString &path)
    {
        return !path.isEmpty() && QFileInfo(path).isDir();
    }

} // namespace

QString suggestedFolder()
{
    if (isFolder(lastFolder()))
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isFolder(documents))
        return documents;
    return QDir::homePath();
}

void rememberFile(const QString &path)
{
    if (path.isEmpty())
        return;
    lastFolder() = QFileInfo(path).absolutePath();
}

void forget()
{
    lastFolder().clear();
}

QString safeFileName(QString name)
{
    for (QChar &c : name) {
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|%").contains(c))
            c = QLatin1Char('_');
    }
    return name.trimmed();
}

} // namespace platform::reporting::output_names
