// POSIX and Windows halves of the file operations of Files.h.
#include "platform/compat/Files.h"

#include <QDir>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: the access-control headers use its types.
#include <aclapi.h>
#include <io.h>
#include <memory>
#include <sddl.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#endif

namespace platform::compat {

namespace {

    // Group and other bits: a permission set with none of them is owner-only, and on Windows that
    // alone selects the private access list in createNew.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

#ifdef Q_OS_WIN

    std::wstring wide(const QString &path)
    {
        return QDir::toNativeSeparators(path).toStdWString();
    }

    // Frees what the system allocated with LocalAlloc: SID text, and the security descriptors from
    // ConvertStringSecurityDescriptorToSecurityDescriptorW and GetNamedSecurityInfoW.
    struct LocalDeleter
    {
        void operator()(void *p) const { LocalFree(p); }
    };
    template<typename T> using LocalPtr = std::unique_ptr<T, LocalDeleter>;

    // The SID of the user this process runs as, as text ("S-1-5-21-...").
    QString currentUserSid()
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return {};
        DWORD size = 0;
        // Called with no buffer only to learn the size. A size of 0 means even that failed, and
        // the result stays empty.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
        QString sid;
        if (size && GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
            wchar_t *text = nullptr;
            if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.get())->User.Sid, &text)) {
                sid = QString::fromWCharArray(text);
                LocalFree(text);
            }
        }
        CloseHandle(token);
        return sid;
    }

    bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
    {
        return IsWellKnownSid(sid, type) != FALSE;
    }

    // Gives "DOMAIN\name", or just the name when there is no domain. When the lookup fails, for
    // example a name longer than the 256-character buffers, it gives the SID text, and "?" as a
    // last resort.
    QString accountName(PSID sid)
    {
        wchar_t name[256];
        wchar_t domain[256];
        DWORD nameSize = 256;
        DWORD domainSize = 256;
        SID_NAME_USE use;
        if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
            return domainSize > 0 && domain[0] ? QString::fromWCharArray(domain) + QLatin1Char('\\') + QString::fromWCharArray(name)
                                               : QString::fromWCharArray(name);
        wchar_t *text = nullptr;
        if (ConvertSidToStringSidW(sid, &text)) {
            const QString s = QString::fromWCharArray(text);
            LocalFree(text);
            return s;
        }
        return QStringLiteral("?");
    }

#endif

} // namespace

bool createNew(QFile &file, QFileDevice::Permissions permissions, QString &error)
{
#if defined(Q_OS_WIN)
    // The file is created by the system call with its access list, then
    // opened by name, which keeps the QFile whole. Our handle shares reading
    // and writing but not deletion, so nobody can rename or replace the file
    // in between.
    SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE };
    LocalPtr<void> descriptor;
    // With any group or other bit the descriptor stays null and the new file takes the folder's
    // inherited access list.
    if (!(permissions & kOthers)) {
        const QString user = currentUserSid();
        // The callers treat an empty SID as failure here, since a private list without the user
        // would lock the user out.
        if (user.isEmpty()) {
            error = qt_error_string(int(GetLastError()));
            return false;
        }
        // Protected (no inherited entries): full access for the user, SYSTEM
        // and the Administrators group, nobody else.
        const std::wstring sddl = QStringLiteral("D:P(A;;FA;;;%1)(A;;FA;;;SY)(A;;FA;;;BA)").arg(user).toStdWString();
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr)) {
            error = qt_error_string(int(GetLastError()));
            return false;
        }
        descriptor.reset(sd);
        attributes.lpSecurityDescriptor = sd;
    }
    // CREATE_NEW fails when the name exists. The share mode lets the QFile open below succeed
    // while this handle is held.
    const HANDLE handle = CreateFileW(wide(file.fileName()).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = qt_error_string(int(GetLastError()));
        return false;
    }
    // ExistingOnly opens the file this process just created and still holds. Only then is the
    // first handle closed, so QFile keeps the open file.
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly);
    CloseHandle(handle);
    if (!opened)
        error = file.errorString();
    return opened;
#elif QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    // NewOnly fails when the name exists; permissions apply at creation, masked by umask.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
        return true;
    error = file.errorString();
    return false;
#else
    // QFile::open with permissions is Qt 6.3's. Below it the file is created
    // with its mode by the system call, then opened by name, which keeps the
    // QFile whole (an fd-opened QFile forgets its name); the two must be the
    // same file, or someone replaced it in between.
    const std::pair<QFileDevice::Permission, mode_t> bits[] = { { QFileDevice::ReadOwner, S_IRUSR },
        { QFileDevice::WriteOwner, S_IWUSR }, { QFileDevice::ExeOwner, S_IXUSR }, { QFileDevice::ReadGroup, S_IRGRP },
        { QFileDevice::WriteGroup, S_IWGRP }, { QFileDevice::ExeGroup, S_IXGRP }, { QFileDevice::ReadOther, S_IROTH },
        { QFileDevice::WriteOther, S_IWOTH }, { QFileDevice::ExeOther, S_IXOTH } };
    // Maps Qt's bits to a mode, e.g. ReadOwner|WriteOwner gives S_IRUSR|S_IWUSR, 0600. The umask
    // can only clear bits from it.
    mode_t mode = 0;
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    // O_EXCL makes the call fail when the name already exists, including when it is a symbolic
    // link.
    const int fd
        = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    struct stat created = {};
    struct stat opened = {};
    // Each step runs only if the previous one held. If the QFile fails to open, its own error is
    // reported. If it opens but the device or inode differs, the replaced-file message is
    // reported.
    const bool sameFile = ::fstat(fd, &created) == 0 && file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)
        && ::fstat(file.handle(), &opened) == 0 && opened.st_dev == created.st_dev && opened.st_ino == created.st_ino;
    ::close(fd);
    if (sameFile)
        return true;
    error = file.isOpen() ? QStringLiteral("o arquivo foi substituído enquanto era criado") : file.errorString();
    // Closed so that the caller never writes into a file other than the one created.
    file.close();
    return false;
#endif
}

bool accessibleOnlyByOwner(const QString &path, QString &reason)
{
#if defined(Q_OS_WIN)
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD rc = GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl, nullptr, &sd);
    if (rc != ERROR_SUCCESS) {
        reason = QStringLiteral("não foi possível verificar quem pode lê-lo: %1").arg(qt_error_string(int(rc)));
        return false;
    }
    // owner and dacl point into sd, so they stay valid only while held lives.
    const LocalPtr<void> held(sd);
    if (!dacl) {
        // No access list at all grants everyone everything.
        reason = QStringLiteral("o arquivo não tem lista de acesso e pode ser lido por todos os usuários");
        return false;
    }
    const QString user = currentUserSid();
    QStringList others;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            continue;
        const auto *header = static_cast<const ACE_HEADER *>(entry);
        // Only access-allowed entries that apply to the file itself are examined. Inherit-only
        // entries apply only to children.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(entry);
        // Write, WRITE_DAC and WRITE_OWNER count too: an account that can change the list or the
        // owner can grant itself reading.
        constexpr ACCESS_MASK reading = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_READ
            | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
        if (!(allowed->Mask & reading))
            continue;
        // An ACE's SID is stored inline, starting at SidStart.
        PSID sid = const_cast<DWORD *>(&allowed->SidStart);
        if ((owner && EqualSid(sid, owner)) || isWellKnown(sid, WinLocalSystemSid)
            || isWellKnown(sid, WinBuiltinAdministratorsSid))
            continue;
        wchar_t *text = nullptr;
        // The current user is matched by SID text. If currentUserSid failed, the user's entries
        // are accepted only when the user is the owner.
        if (!user.isEmpty() && ConvertSidToStringSidW(sid, &text)) {
            const bool isUser = QString::fromWCharArray(text) == user;
            LocalFree(text);
            if (isUser)
                continue;
        }
        others << accountName(sid);
    }
    if (others.isEmpty())
        return true;
    // Several entries may name the same account.
    others.removeDuplicates();
    reason = QStringLiteral("pode ser lido por outros usuários (%1)").arg(others.join(QStringLiteral(", ")));
    return false;
#else
    // stat follows links, so the target's mode is checked. Group or other read or write bits fail
    // the check; execute bits and the owner's identity are not examined.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        reason = QStringLiteral("não foi possível verificar quem pode lê-lo: %1").arg(qt_error_string(errno));
        return false;
    }
    if (st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) {
        reason = QStringLiteral("pode ser lido por outros usuários");
        return false;
    }
    return true;
#endif
}

QString ownerOnlyHint(const QString &path)
{
#if defined(Q_OS_WIN)
    // %USERNAME% is left for the command shell to expand; arg fills only %1. /inheritance:r drops
    // inherited entries and /grant:r replaces the user's grants with full access.
    return QStringLiteral("icacls \"%1\" /inheritance:r /grant:r \"%USERNAME%:F\"").arg(QDir::toNativeSeparators(path));
#else
    return QStringLiteral("chmod 600 \"%1\"").arg(path);
#endif
}

QString replaceFile(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    // MoveFileExW without MOVEFILE_COPY_ALLOWED fails across volumes. Write-through returns only
    // once the move is flushed to disk.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return qt_error_string(int(GetLastError()));
#else
    // rename replaces `to` in one step within one file system and fails with EXDEV across file
    // systems.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return qt_error_string(errno);
#endif
}

} // namespace platform::compat
