// Output files written whole or not at all: links followed, staging beside
// the resolved target under a hidden name of this process, checks before the
// move, special files written in place, the run's own inputs refused.
#include "platform/reporting/OutputFile.h"

#include "platform/compat/Files.h"
#include "platform/compat/Paths.h"
#include "platform/compat/Staging.h"
#include "platform/reporting/ReportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <mutex>
#include <vector>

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

    struct ProtectedInput
    {
        QString path; // absolute, links followed
        QString what;
    };

    std::mutex &inputsLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::vector<ProtectedInput> &inputs()
    {
        static std::vector<ProtectedInput> list;
        return list;
    }

    // Throws when `target` (as the user named it) is one of the run's inputs,
    // by name (links followed) or as the same file under another name.
    void refuseInputs(const QString &target)
    {
        const QString resolved = QDir::cleanPath(compat::resolveLinks(target));
        const compat::FileKind written = compat::fileKind(target);
        const std::lock_guard<std::mutex> guard(inputsLock());
        for (const ProtectedInput &input : inputs()) {
            if (resolved == input.path || written.sameFile(compat::fileKind(input.path)))
                throw ReportError(message(target, QStringLiteral("é %1 desta execução, que não pode ser substituído por uma saída").arg(input.what)));
        }
    }

} // namespace

void protectInput(const QString &path, const QString &what)
{
    const QString resolved = QDir::cleanPath(compat::resolveLinks(path));
    const std::lock_guard<std::mutex> guard(inputsLock());
    inputs().push_back({ resolved, what });
}

void clearProtectedInputs()
{
    const std::lock_guard<std::mutex> guard(inputsLock());
    inputs().clear();
}

void removeStagingOnSignals()
{
    compat::removeStagingOnSignals();
}

OutputFile::OutputFile(const QString &target)
    : m_target(target)
    , m_final(target)
{
    refuseInputs(target);
    const compat::FileKind followed = compat::fileKind(target);
    if (followed.kind == compat::FileKind::Directory)
        fail(QStringLiteral("é uma pasta"));
    bool inPlace = followed.kind == compat::FileKind::Special;
    if (!inPlace && compat::fileKind(target, false).kind == compat::FileKind::Link) {
        m_final = compat::resolveLinks(target);
        if (followed.kind == compat::FileKind::Missing)
            fail(QStringLiteral("é um link para \"%1\", que não existe").arg(QDir::toNativeSeparators(m_final)));
        // A link the system resolves by itself (/proc/self/fd/1 of a file
        // already deleted) has no name to stage beside: written in place.
        inPlace = !compat::fileKind(m_final).sameFile(followed);
    }
    if (inPlace) {
        m_direct = std::make_unique<QFile>(target);
        if (!m_direct->open(QIODevice::WriteOnly))
            fail(m_direct->errorString());
        return;
    }
    const QString folder = QFileInfo(m_final).absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(folder)));
    compat::clearStaleStaging(folder);
    m_staged = std::make_unique<QTemporaryFile>(QDir(folder).filePath(compat::stagingPrefix() + QStringLiteral("XXXXXX.part")));
    if (!m_staged->open())
        fail(m_staged->errorString());
    m_signalToken = compat::registerStaging(folder, QFileInfo(m_staged->fileName()).fileName(), false);
}

OutputFile::~OutputFile()
{
    compat::unregisterStaging(m_signalToken); // QTemporaryFile removes an uncommitted staging file
}

QIODevice &OutputFile::device()
{
    if (m_direct)
        return *m_direct;
    return *m_staged;
}

void OutputFile::fail(const QString &reason) const
{
    throw ReportError(message(m_target, reason));
}

void OutputFile::commit()
{
    QFileDevice &file = m_direct ? static_cast<QFileDevice &>(*m_direct) : *m_staged;
    // Buffered bytes meet the disk here: a full file system shows now.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        fail(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    if (m_direct)
        return;
    takePermissions(*m_staged, m_final);
    // A temporary file keeps its handle after close(), and Windows moves no
    // open file: the handle goes first, and the staging file is ours to
    // remove from here on.
    const QString staged = m_staged->fileName();
    m_staged->setAutoRemove(false);
    m_staged.reset();
    const QString error = compat::replaceFile(staged, m_final);
    if (!error.isEmpty()) {
        QFile::remove(staged);
        fail(error);
    }
    compat::unregisterStaging(m_signalToken);
    m_signalToken = -1;
}

void OutputFile::write(const QString &target, const QByteArray &bytes)
{
    OutputFile file(target);
    file.writeAll(bytes);
    file.commit();
}

void OutputFile::writeAll(const QByteArray &bytes)
{
    // A write cut short (the disk filled up part-way) is retried once more so
    // that the system names the reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device().write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            fail(device().errorString());
        done += n;
    }
}

StagingFolder::StagingFolder(const QString &folder, const QString &shownAs)
{
    compat::clearStaleStaging(folder);
    m_dir = std::make_unique<QTemporaryDir>(QDir(folder).filePath(compat::stagingPrefix() + QStringLiteral("XXXXXX")));
    if (!m_dir->isValid())
        throw ReportError(message(shownAs, m_dir->errorString()));
    m_signalToken = compat::registerStaging(folder, QFileInfo(m_dir->path()).fileName(), true);
}

StagingFolder::~StagingFolder()
{
    compat::unregisterStaging(m_signalToken);
}

QString StagingFolder::path() const
{
    return m_dir->path();
}

QString StagingFolder::filePath(const QString &name) const
{
    return m_dir->filePath(name);
}

OutputFolder::OutputFolder(const QString &folder, const QRegularExpression &staleNames)
    : m_folder(folder)
    , m_staleNames(staleNames)
{
    if (!QDir().mkpath(folder))
        throw ReportError(QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // Inside the folder itself, links followed: on the file system of the
    // files it replaces, whatever is mounted where, so the moves are renames.
    m_resolved = QFileInfo(folder).canonicalFilePath();
    if (m_resolved.isEmpty())
        m_resolved = QFileInfo(folder).absoluteFilePath();
    m_staging = std::make_unique<StagingFolder>(m_resolved, folder);
}

OutputFolder::~OutputFolder() = default; // the staging folder goes with what was not committed

void OutputFolder::write(const QString &name, const QByteArray &bytes)
{
    const QString target = targetPath(name);
    refuseInputs(target);
    QFile file(m_staging->filePath(name));
    const auto failed = [&](const QString &reason) { throw ReportError(message(target, reason)); };
    if (!file.open(QIODevice::WriteOnly))
        failed(file.errorString());
    m_names << name;
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            failed(file.errorString());
        done += n;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        failed(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        failed(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QString OutputFolder::targetPath(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

void OutputFolder::commit()
{
    // A signal now would stop the process with the set half moved.
    const compat::HeldSignals held;
    const QDir target(m_resolved);
    // The files moved aside keep their names behind this mark in the staging
    // folder (new files never start with a dot there).
    const auto aside = [this](const QString &name) { return m_staging->filePath(QStringLiteral(".old.") + name); };
    QStringList setAside; // files of the old set moved out of the folder
    QStringList movedIn; // new files in place
    const auto putBack = [&] {
        for (const QString &name : std::as_const(movedIn))
            QFile::remove(target.filePath(name));
        for (const QString &name : std::as_const(setAside))
            compat::replaceFile(aside(name), target.filePath(name));
    };
    const QStringList present = target.entryList(QDir::Files | QDir::Hidden | QDir::System);
    try {
        for (const QString &old : present) {
            if (!m_names.contains(old) && !m_staleNames.match(old).hasMatch())
                continue;
            const QString error = compat::replaceFile(target.filePath(old), aside(old));
            if (!error.isEmpty())
                throw ReportError(message(targetPath(old), QStringLiteral("o arquivo antigo não pôde ser retirado (%1)").arg(error)));
            setAside << old;
        }
        for (const QString &name : std::as_const(m_names)) {
            const QString error = compat::replaceFile(m_staging->filePath(name), target.filePath(name));
            if (!error.isEmpty())
                throw ReportError(message(targetPath(name), error));
            movedIn << name;
        }
    } catch (...) {
        putBack();
        throw;
    }
    m_staging.reset(); // the old set with it
}


} // namespace platform::reporting
