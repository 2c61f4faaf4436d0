// Staging files and folders of outputs: their hidden names, the clearing of
// those that dead processes left, their removal when the process is stopped
// by SIGINT, SIGTERM or SIGHUP (Ctrl-C, kill, a closed terminal), and those
// signals held back while a set of files is being moved into place. Signals
// are POSIX only: elsewhere nothing is registered and the next run clears
// what is left.
//
// The handler may only make async-signal-safe calls, so each entry keeps an
// open descriptor of its folder and a name of fixed size; a staging folder
// is flat (files only), emptied with getdents64 on Linux.
#pragma once

#include "platform/compat/Paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <iterator>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#endif
#endif

namespace platform::compat {

namespace staging_p {
    // This machine, so that a folder shared between machines never takes
    // another machine's live process for a dead one of ours.
    inline QString hostTag()
    {
        return QStringLiteral("%1").arg(uint(qHash(QSysInfo::machineHostName()) & 0xffffffffu), 8, 16, QLatin1Char('0'));
    }
} // namespace staging_p

// ".phmap-<host>-<pid>-": the start of every staging name of this process
// (hidden; followed by six random characters, and ".part" for a file, which
// may have a database's journals beside it: ".part-wal").
inline QString stagingPrefix()
{
    return QStringLiteral(".phmap-%1-%2-").arg(staging_p::hostTag()).arg(QCoreApplication::applicationPid());
}

// Removes the staging files and folders in `folder` that a process of this
// machine and user left when it died (killed, crashed). A live process's
// staging is never touched, nor anything that only looks like staging.
inline void clearStaleStaging(const QString &folder)
{
    static const QRegularExpression staging(
        QStringLiteral("^\\.phmap-([0-9a-f]{8})-(\\d{1,10})-[A-Za-z0-9]{6}(\\.part(-wal|-shm|-journal)?)?$"));
    const QDir dir(folder);
    const QString host = staging_p::hostTag();
    const QStringList names
        = dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = staging.match(name);
        if (!match.hasMatch() || match.captured(1) != host)
            continue;
        const qint64 pid = match.captured(2).toLongLong();
        if (pid == QCoreApplication::applicationPid() || processRuns(pid))
            continue;
        const QString path = dir.filePath(name);
        if (!ownedByUs(path))
            continue;
        const FileKind kind = fileKind(path, false);
        if (kind.kind == FileKind::Directory)
            QDir(path).removeRecursively();
        else if (kind.kind == FileKind::Regular)
            QFile::remove(path);
    }
}

namespace stagingsignals_p {

    struct Entry
    {
        enum State : int { Free, Busy, Armed };
        std::atomic<int> state { Free };
        int folder = -1;
        bool directory = false;
        char name[256] = {};
    };
    inline Entry entries[64];
    inline std::atomic<bool> installed { false };
    // While a set of files is moved into place the signal waits (on whatever
    // thread it lands) and is acted on when the move is done.
    inline std::atomic<int> holding { 0 };
    inline std::atomic<int> deferred { 0 };

#ifdef Q_OS_UNIX
    inline void emptyFolder(int folder, const char *name)
    {
#ifdef Q_OS_LINUX
        const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        alignas(8) char buffer[4096];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name
                unsigned short length = 0;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char *entry = buffer + at + 19;
                if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0)
                    ::unlinkat(fd, entry, 0);
                at += length;
            }
        }
        ::close(fd);
#else
        Q_UNUSED(folder)
        Q_UNUSED(name)
#endif
    }

    inline void onSignal(int signal)
    {
        if (holding.load() > 0) {
            deferred.store(signal);
            return;
        }
        for (Entry &entry : entries) {
            if (entry.state.load() != Entry::Armed)
                continue;
            if (entry.directory) {
                emptyFolder(entry.folder, entry.name);
                ::unlinkat(entry.folder, entry.name, AT_REMOVEDIR);
            } else {
                ::unlinkat(entry.folder, entry.name, 0);
            }
        }
        // Then the signal's own ending: the exit status tells the signal.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
#endif

} // namespace stagingsignals_p

// Installs the handler for SIGINT, SIGTERM and SIGHUP where they still have
// their default action. For programs of our own (the command line); a host
// program that loads the module keeps its own handlers.
inline void removeStagingOnSignals()
{
#ifdef Q_OS_UNIX
    if (stagingsignals_p::installed.exchange(true))
        return;
    for (const int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction current = {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_handler = &stagingsignals_p::onSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : { SIGINT, SIGTERM, SIGHUP })
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

// Registers the file or flat folder `name` in `folder` for removal on those
// signals; returns a token for unregisterStaging (-1: not registered).
inline int registerStaging(const QString &folder, const QString &name, bool directory)
{
#ifdef Q_OS_UNIX
    if (!stagingsignals_p::installed.load())
        return -1;
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() >= int(sizeof stagingsignals_p::Entry::name))
        return -1;
    for (int i = 0; i < int(std::size(stagingsignals_p::entries)); ++i) {
        stagingsignals_p::Entry &entry = stagingsignals_p::entries[i];
        int expected = stagingsignals_p::Entry::Free;
        if (!entry.state.compare_exchange_strong(expected, stagingsignals_p::Entry::Busy))
            continue;
        entry.folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (entry.folder < 0) {
            entry.state.store(stagingsignals_p::Entry::Free);
            return -1;
        }
        entry.directory = directory;
        std::memcpy(entry.name, bytes.constData(), size_t(bytes.size()) + 1);
        entry.state.store(stagingsignals_p::Entry::Armed);
        return i;
    }
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
    Q_UNUSED(directory)
#endif
    return -1;
}

inline void unregisterStaging(int token)
{
#ifdef Q_OS_UNIX
    if (token < 0)
        return;
    stagingsignals_p::Entry &entry = stagingsignals_p::entries[token];
    entry.state.store(stagingsignals_p::Entry::Busy);
    ::close(entry.folder);
    entry.folder = -1;
    entry.state.store(stagingsignals_p::Entry::Free);
#else
    Q_UNUSED(token)
#endif
}

// While alive, a SIGINT, SIGTERM or SIGHUP waits: a set of files is moved
// into place, or put back, whole; the signal acts when the last one goes.
class HeldSignals
{
public:
    HeldSignals() { ++stagingsignals_p::holding; }
    ~HeldSignals()
    {
#ifdef Q_OS_UNIX
        if (--stagingsignals_p::holding == 0) {
            if (const int signal = stagingsignals_p::deferred.exchange(0))
                stagingsignals_p::onSignal(signal);
        }
#else
        --stagingsignals_p::holding;
#endif
    }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;
};

} // namespace platform::compat
