// Output files written whole or not at all: staging beside the target, checks
// before the move, special files written in place.
#include "platform/reporting/OutputFile.h"

#include "platform/compat/Files.h"
#include "platform/reporting/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace platform::reporting {

namespace {

    QString message(const QString &target, const QString &reason)
    {
        return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(QDir::toNativeSeparators(target), reason);
    }

    // New files get the usual permissions; a replaced file keeps its own.
    void takePermissions(QFileDevice &file, const QString &target)
    {
        const QFileInfo existing(target);
        file.setPermissions(existing.exists() ? existing.permissions()
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

} // namespace

OutputFile::OutputFile(const QString &target)
    : m_target(target)
{
    const QFileInfo info(target);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        m_direct = std::make_unique<QFile>(target);
        if (!m_direct->open(QIODevice::WriteOnly))
            fail(m_direct->errorString());
        return;
    }
    if (info.isDir())
        fail(QStringLiteral("é uma pasta"));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(folder)));
    m_staged = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!m_staged->open())
        fail(m_staged->errorString());
}

OutputFile::~OutputFile() = default; // QTemporaryFile removes an uncommitted staging file

QIODevice &OutputFile::device()
{
    if (m_direct)
        return *m_direct;
    return *m_staged;
}

QString OutputFile::stagingPath()
{
    if (m_direct) {
        m_direct->close();
        m_pathHandedOut = true;
        return m_target;
    }
    m_staged->close();
    m_pathHandedOut = true;
    return m_staged->fileName();
}

void OutputFile::fail(const QString &reason) const
{
    throw ReportError(message(m_target, reason));
}

void OutputFile::commit()
{
    QFileDevice &file = m_direct ? static_cast<QFileDevice &>(*m_direct) : *m_staged;
    if (!m_pathHandedOut) {
        // Buffered bytes meet the disk here: a full file system shows now.
        if (!file.flush() || file.error() != QFileDevice::NoError)
            fail(file.errorString());
        file.close();
        if (file.error() != QFileDevice::NoError)
            fail(file.errorString());
    }
    if (m_direct)
        return;
    takePermissions(*m_staged, m_target);
    const QString error = compat::replaceFile(m_staged->fileName(), m_target);
    if (!error.isEmpty())
        fail(error);
    m_staged->setAutoRemove(false); // it is the target now
}

void OutputFile::write(const QString &target, const QByteArray &bytes)
{
    OutputFile file(target);
    file.writeAll(bytes);
    file.commit();
}

void OutputFile::writeAll(const QByteArray &bytes)
{
    OutputFile &file = *this;
    // A write cut short (the disk filled up part-way) is retried once more so
    // that the system names the reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.device().write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            file.fail(file.device().errorString());
        done += n;
    }
}

OutputFolder::OutputFolder(const QString &folder, const QRegularExpression &staleNames)
    : m_folder(folder)
    , m_staleNames(staleNames)
{
    if (!QDir().mkpath(folder))
        throw ReportError(QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // Beside the target folder, on the same file system, so the moves are renames.
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    m_staging = std::make_unique<QTemporaryDir>(absolute + QStringLiteral(".staging-XXXXXX"));
    if (!m_staging->isValid())
        throw ReportError(message(absolute, m_staging->errorString()));
}

OutputFolder::~OutputFolder() = default; // QTemporaryDir removes what was not committed

QString OutputFolder::stagingPath(const QString &name)
{
    m_names << name;
    return m_staging->filePath(name);
}

QString OutputFolder::targetPath(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

void OutputFolder::commit()
{
    QDir target(m_folder);
    for (const QString &old : target.entryList(QDir::Files | QDir::Hidden)) {
        if (m_names.contains(old) || !m_staleNames.match(old).hasMatch())
            continue;
        if (!target.remove(old))
            throw ReportError(message(target.filePath(old), QStringLiteral("não foi possível apagar o arquivo antigo")));
    }
    for (const QString &name : std::as_const(m_names)) {
        const QString error = compat::replaceFile(m_staging->filePath(name), target.filePath(name));
        if (!error.isEmpty())
            throw ReportError(message(target.filePath(name), error));
    }
}

} // namespace platform::reporting
