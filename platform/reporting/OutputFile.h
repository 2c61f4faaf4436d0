// Files that are written whole or not at all: every output of the engine and
// of its callers goes through these, so a full disk, a missing folder or a
// failing device is reported with the system's reason and leaves the file
// that was there before untouched.
//
// Rules every output follows (the command line's, the preview's, print to
// file):
// - A path is text from the user to the system call, never through a
//   locale's conversion: Portuguese names work in every locale.
// - A symbolic link is written through: a link to a regular file updates that
//   file (staged beside it, the link stays), a link to a device or a FIFO is
//   written in place, a dangling link is an error naming both paths.
// - Staging happens beside the resolved file, or inside the resolved folder,
//   so the final moves are renames on one file system.
// - Staging names are hidden (".phmap-<host>-<pid>-XXXXXX"); a program that
//   asks for it removes them on SIGINT, SIGTERM and SIGHUP, and the next
//   output into the same folder clears those of processes that died.
// - A file the run reads (registered with protectInput) is never an output.
// - Messages name the user's target, never a staging name.
#pragma once

#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;
class QTemporaryDir;
class QTemporaryFile;

namespace platform::reporting {

// One output file. A regular (or new) target is written to a hidden staging
// file beside it and moved over it by commit(); a target that exists and is
// not a regular file (a device such as /dev/null, a FIFO) is written in
// place, as command-line tools do, since replacing it would destroy it.
// Without commit() the destructor drops what was written.
class OutputFile
{
public:
    // Throws ReportError when the file cannot be created.
    explicit OutputFile(const QString &target);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    QIODevice &device();
    const QString &target() const { return m_target; }

    // Writes all of `bytes` (a write cut short is retried, so a full disk
    // reports its reason); throws ReportError.
    void writeAll(const QByteArray &bytes);

    // Flushes, checks the device's error state, closes and moves the file into
    // place. Throws ReportError naming the target and the system's reason.
    void commit();

    // The message of a failed output, in one wording for every writer.
    [[noreturn]] void fail(const QString &reason) const;

    static void write(const QString &target, const QByteArray &bytes);

private:
    QString m_target; // as the user named it
    QString m_final; // the file that gets replaced: the target with its links followed
    std::unique_ptr<QTemporaryFile> m_staged;
    std::unique_ptr<QFile> m_direct;
    int m_signalToken = -1;
};

// A hidden staging folder of this process inside `folder`, removed with its
// files when the object goes (and on the signals above, where asked for).
// Creating one clears the stale staging of dead processes in `folder`.
class StagingFolder
{
public:
    // Throws ReportError naming `shownAs` when the folder cannot be made.
    StagingFolder(const QString &folder, const QString &shownAs);
    ~StagingFolder();
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    QString path() const;
    QString filePath(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_signalToken = -1;
};

// A set of files that replaces, as one, the files of the same kind in a folder
// (the pages of a report as PNG files, a set of CSV files). They are written
// into a staging folder inside the target folder; commit() moves the new ones
// in and the target's files whose whole name matches `staleNames` out, and
// puts everything back if any move fails, so the folder never shows new pages
// beside old ones and a failure leaves the old set whole. Without commit()
// nothing in the target folder changes.
class OutputFolder
{
public:
    // `staleNames`: the names of a previous set (^page-\d+\.png$).
    OutputFolder(const QString &folder, const QRegularExpression &staleNames);
    ~OutputFolder();
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    // Writes the file `name` of the set (staged until commit()); throws
    // ReportError naming the file in the target folder.
    void write(const QString &name, const QByteArray &bytes);
    QString targetPath(const QString &name) const;
    void commit();

private:
    QString m_folder; // as the user named it
    QString m_resolved; // the folder itself, links followed
    QRegularExpression m_staleNames;
    std::unique_ptr<StagingFolder> m_staging;
    QStringList m_names;
};

// A file the run reads (its database and the database's journals, its
// settings): an output that resolves to it is refused, naming `what`
// ("o banco de dados"). The path need not exist yet (a journal).
void protectInput(const QString &path, const QString &what);
void clearProtectedInputs();

// For programs of our own (the command line): staging files and folders are
// removed when SIGINT, SIGTERM or SIGHUP stops the process.
void removeStagingOnSignals();

} // namespace platform::reporting
