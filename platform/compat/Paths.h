// Paths from QString to the system, where Linux and Windows differ: the bytes
// (or wide characters) a system call gets, what a name is (a file, a folder, a
// device, a link), and whether the process
// that left a file behind still runs. Never through std::filesystem's
// narrow-path conversion, which follows the C++ locale ("C": ASCII only) and
// fails on every Portuguese name.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace platform::compat {

// The bytes of `path` for a POSIX call: the same bytes QFile itself uses.
inline QByteArray systemPath(const QString &path)
{
    return QFile::encodeName(path);
}

// What a name is. Links are followed unless `followLinks` is false (then a
// link is Link).
struct FileKind
{
    enum Kind { Missing, Regular, Directory, Link, Special } kind = Missing;
    quint64 device = 0;
    quint64 inode = 0;
    int error = 0; // the system's errno when the name could not be read (Missing)

    bool sameFile(const FileKind &other) const
    {
        return kind != Missing && other.kind != Missing && device == other.device && inode == other.inode;
    }
};

inline FileKind fileKind(const QString &path, bool followLinks = true)
{
    FileKind result;
#ifdef Q_OS_UNIX
    struct stat st = {};
    const QByteArray name = systemPath(path);
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        result.error = errno;
        return result;
    }
    result.kind = S_ISREG(st.st_mode) ? FileKind::Regular
        : S_ISDIR(st.st_mode)         ? FileKind::Directory
        : S_ISLNK(st.st_mode)         ? FileKind::Link
                                      : FileKind::Special;
    result.device = quint64(st.st_dev);
    result.inode = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!followLinks && info.isSymLink())
        result.kind = FileKind::Link;
    else if (!info.exists())
        result.error = ENOENT;
    else
        result.kind = info.isFile() ? FileKind::Regular : info.isDir() ? FileKind::Directory : FileKind::Special;
    // No inode here: the canonical path stands for the identity.
    result.inode = qHash(info.canonicalFilePath());
#endif
    return result;
}

// The target of a chain of symbolic links (`path` itself when it is no link);
// the last link's target may not exist (a dangling link). At most 40 links,
// as the system follows.
inline QString resolveLinks(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40 && fileKind(current, false).kind == FileKind::Link; ++hop) {
        const QString next = QFileInfo(current).symLinkTarget();
        if (next.isEmpty())
            break;
        current = next;
    }
    return current;
}

// Whether the process `pid` of this machine still runs. Unknown counts as
// running, so that nothing of a live process is ever taken for stale.
inline bool processRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#else
    // Not asked of the system here yet: nothing is taken for stale.
    Q_UNUSED(pid)
    return true;
#endif
}

// The owner of `path` is this process's user (files of other users are
// never cleared as stale). Without owners (Windows) every file is ours.
inline bool ownedByUs(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st = {};
    return ::lstat(systemPath(path).constData(), &st) == 0 && st.st_uid == ::getuid();
#else
    Q_UNUSED(path)
    return true;
#endif
}

} // namespace platform::compat
