// Who may read a test's file, set the way each system keeps it: mode bits on
// POSIX, the access list on Windows (where mode bits say nothing of others).
#pragma once

#include <QFile>
#include <QString>

#ifdef _WIN32
#include <windows.h>
// windows.h first: sddl.h uses its types.
#include <sddl.h>
#include <string>
#endif

namespace testsupport {

#ifdef _WIN32
inline std::wstring currentUserSid()
{
    HANDLE token = nullptr;
    std::wstring sid;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return sid;
    char buffer[512];
    DWORD size = 0;
    wchar_t *text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)
        && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// Writes the file anew with the access list `sddl`, keeping its bytes:
// created with it, as the product creates its private files (Wine keeps an
// access list given at creation, not always one set afterwards).
inline bool setAccessList(const QString &path, const std::wstring &sddl)
{
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = old.readAll();
    old.close();
    if (!QFile::remove(path))
        return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), sd, FALSE };
    const HANDLE file = CreateFileW(QString(path).replace('/', '\\').toStdWString().c_str(), GENERIC_WRITE, 0,
        &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(sd);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.constData(), DWORD(bytes.size()), &written, nullptr) && written == DWORD(bytes.size());
    CloseHandle(file);
    return ok;
}
#endif

// Lets every user read the file (as a careless copy would).
inline bool makeReadableByEveryone(const QString &path)
{
#ifdef _WIN32
    return setAccessList(path, L"D:P(A;;FA;;;" + currentUserSid() + L")(A;;FR;;;WD)");
#else
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
#endif
}

// Restricts the file to its owner (and, on Windows, SYSTEM and Administrators).
inline bool makeOwnerOnly(const QString &path)
{
#ifdef _WIN32
    return setAccessList(path, L"D:P(A;;FA;;;" + currentUserSid() + L")(A;;FA;;;SY)(A;;FA;;;BA)");
#else
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

} // namespace testsupport
