// Files that are written whole or not at all: every output of the engine and
// of its callers goes through these, so a full disk, a missing folder or a
// failing device is reported with the system's reason and leaves the file
// that was there before untouched.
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

// One output file. A regular (or new) target is written to a hidden temporary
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
    // For writers that take a file name (the printer): the file to write,
    // which this object no longer holds open.
    QString stagingPath();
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
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_staged;
    std::unique_ptr<QFile> m_direct;
    bool m_pathHandedOut = false;
};

// A set of files that replaces, as one, the files of the same kind in a folder
// (the pages of a report as PNG files, a set of CSV files). They are written
// into a staging folder beside the target folder; commit() removes the
// target's files whose whole name matches `staleNames` and moves the new ones
// in, so the folder never shows new pages beside old ones. Without commit()
// nothing in the target folder changes.
class OutputFolder
{
public:
    // `staleNames`: the names of a previous set (^page-\d+\.png$).
    OutputFolder(const QString &folder, const QRegularExpression &staleNames);
    ~OutputFolder();
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    // Where to write the file `name` of the set.
    QString stagingPath(const QString &name);
    QString targetPath(const QString &name) const;
    void commit();

private:
    QString m_folder;
    QRegularExpression m_staleNames;
    std::unique_ptr<QTemporaryDir> m_staging;
    QStringList m_names;
};

} // namespace platform::reporting
