// The system's environment block (Windows) or the C library's (POSIX).
#include "platform/compat/Environment.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <vector>
#endif

namespace platform::compat {

// Reads the live process environment rather than the C run time's copy (see the header);
// std::nullopt means unset, while an empty QString means set but empty.
std::optional<QString> environmentVariable(const char *name)
{
#ifdef Q_OS_WIN
    const std::wstring wide = QString::fromLatin1(name).toStdWString();
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // GetEnvironmentVariableW returns 0 for a missing variable and for an empty one, and only
        // the missing case sets an error, so the stale error is cleared first.
        SetLastError(ERROR_SUCCESS);
        const DWORD size = GetEnvironmentVariableW(wide.c_str(), buffer.data(), DWORD(buffer.size()));
        if (size == 0)
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<QString>(QString());
        // On success the size excludes the NUL; when the buffer is too small it is the size needed
        // with the NUL. A 300-character value returns 301 into 256 slots, the buffer grows to 301,
        // and the next call returns 300.
        if (size < buffer.size())
            return QString::fromWCharArray(buffer.data(), int(size));
        buffer.resize(size);
    }
#else
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
#endif
}

} // namespace platform::compat
