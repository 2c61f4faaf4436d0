// A 32-bit Windows host as the field's is written: no Qt, the module loaded
// with LoadLibrary and driven through GetProcAddress and __stdcall exports.
// It walks the module's life and prints one line per step; exit status 0 when
// every step went as expected. scripts/windows-test runs it under Wine.
//
// usage: phmap_windows_host LIBRARY CONNECTION_SETTINGS MODULE_SETTINGS [--hold SECONDS]
//   CONNECTION_SETTINGS: what the host hands DBSyncXE (NAME=VALUE lines);
//   MODULE_SETTINGS: the module's own settings (PHMAP_SETTINGS), with the role
//   password: the host copies it once readable by everyone (refused) and once
//   owner-only (accepted), setting each file's access list itself.
//   --hold keeps each window open that long before closing it (screenshots).
#include "module/phmap.h"

#include <windows.h>
// windows.h first: sddl.h uses its types.
#include <sddl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Exports
{
    void(PHMAP_CALL *dbSync)(int32_t, int32_t, const char *) = nullptr;
    void(PHMAP_CALL *setEmpresa)(double) = nullptr;
    void(PHMAP_CALL *openReport)(int32_t, int32_t) = nullptr;
    void(PHMAP_CALL *libExit)() = nullptr;
    const char *(PHMAP_CALL *lastError)() = nullptr;
    void(PHMAP_CALL *runLoop)() = nullptr;
};

int g_failures = 0;

void step(bool ok, const std::string &what, const std::string &detail = {})
{
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
    if (!ok)
        ++g_failures;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` to a new file whose access list is the SDDL `dacl`.
bool writeWithAccess(const std::string &path, const std::string &text, const std::wstring &dacl)
{
    DeleteFileA(path.c_str());
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), sd, FALSE };
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(sd);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok;
}

std::wstring currentUserSid()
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

// Closes this process's visible top-level windows once one has shown for
// `hold` seconds; stops when asked or after two minutes.
class WindowCloser
{
public:
    explicit WindowCloser(int holdSeconds)
        : m_thread([this, holdSeconds] { run(holdSeconds); })
    {
    }
    ~WindowCloser()
    {
        m_stop = true;
        m_thread.join();
    }
    bool sawWindow() const { return m_saw; }

private:
    static BOOL CALLBACK visibleOfOurs(HWND window, LPARAM found)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(window)) {
            *reinterpret_cast<HWND *>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    void run(int holdSeconds)
    {
        for (int tick = 0; tick < 1200 && !m_stop; ++tick) {
            HWND window = nullptr;
            EnumWindows(visibleOfOurs, reinterpret_cast<LPARAM>(&window));
            if (window) {
                if (!m_saw) {
                    m_saw = true;
                    for (int t = 0; t < holdSeconds * 10 && !m_stop; ++t)
                        Sleep(100);
                }
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
            Sleep(100);
        }
    }

    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_saw { false };
    std::thread m_thread;
};

bool resolve(HMODULE library, Exports &e)
{
    auto get = [&](const char *name) { return reinterpret_cast<void *>(GetProcAddress(library, name)); };
    e.dbSync = reinterpret_cast<decltype(e.dbSync)>(get("DBSyncXE"));
    e.setEmpresa = reinterpret_cast<decltype(e.setEmpresa)>(get("SetEmpresa"));
    e.openReport = reinterpret_cast<decltype(e.openReport)>(get("Ex_F_RMapaRegistroPHV10"));
    e.libExit = reinterpret_cast<decltype(e.libExit)>(get("LibExit"));
    e.lastError = reinterpret_cast<decltype(e.lastError)>(get("PhmapLastError"));
    e.runLoop = reinterpret_cast<decltype(e.runLoop)>(get("PhmapRunEventLoop"));
    return e.dbSync && e.setEmpresa && e.openReport && e.libExit && e.lastError && e.runLoop;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: phmap_windows_host LIBRARY CONNECTION_SETTINGS MODULE_SETTINGS [--hold SECONDS]\n");
        return 2;
    }
    const std::string library = argv[1];
    const std::string connection = readFile(argv[2]);
    const std::string moduleSettings = readFile(argv[3]);
    const int hold = argc > 5 && std::string(argv[4]) == "--hold" ? std::atoi(argv[5]) : 0;
    const std::string publicCopy = std::string(argv[3]) + ".todos";
    const std::string privateCopy = std::string(argv[3]) + ".dono";
    const std::wstring user = currentUserSid();
    step(!user.empty(), "the process's user SID");
    // Everyone may read the first copy; only the user, SYSTEM and Administrators the second.
    step(writeWithAccess(publicCopy, moduleSettings, L"D:P(A;;FA;;;" + user + L")(A;;FR;;;WD)"),
        "module settings readable by everyone written");
    step(writeWithAccess(privateCopy, moduleSettings, L"D:P(A;;FA;;;" + user + L")(A;;FA;;;SY)(A;;FA;;;BA)"),
        "module settings for the owner alone written");

    // Load 1: the settings file readable by everyone is refused, through the error channel.
    {
        SetEnvironmentVariableA("PHMAP_SETTINGS", publicCopy.c_str());
        const HMODULE handle = LoadLibraryA(library.c_str());
        step(handle != nullptr, "load 1: LoadLibrary", handle ? "" : std::to_string(GetLastError()));
        if (!handle)
            return 1;
        Exports e;
        step(resolve(handle, e), "load 1: the six exports by their plain names");
        step(std::string(e.lastError()).empty(), "load 1: PhmapLastError before any call is empty", e.lastError());
        e.dbSync(0, 0, connection.c_str());
        const std::string refused = e.lastError();
        step(refused.find("pode ser lido por outros") != std::string::npos, "load 1: settings readable by everyone refused",
            refused);
        e.libExit();
        step(FreeLibrary(handle) != FALSE, "load 1: FreeLibrary");
    }

    SetEnvironmentVariableA("PHMAP_SETTINGS", privateCopy.c_str());
    for (int load = 2; load <= 3; ++load) {
        const std::string round = "load " + std::to_string(load) + ": ";
        const HMODULE handle = LoadLibraryA(library.c_str());
        step(handle != nullptr, round + "LoadLibrary");
        if (!handle)
            return 1;
        Exports e;
        if (!resolve(handle, e)) {
            step(false, round + "exports");
            return 1;
        }
        // Before DBSyncXE the window cannot open: the host is told what to do.
        e.openReport(0, 0);
        const std::string early = e.lastError();
        step(early.find("DBSyncXE") != std::string::npos, round + "window before DBSyncXE refused", early);
        e.dbSync(0, 0, connection.c_str());
        step(std::string(e.lastError()).empty(), round + "DBSyncXE with owner-only settings", e.lastError());
        e.setEmpresa(1);
        step(std::string(e.lastError()).empty(), round + "SetEmpresa", e.lastError());
        if (load == 2) {
            {
                WindowCloser closer(hold);
                e.openReport(0, 1);
                step(closer.sawWindow() && std::string(e.lastError()).empty(), round + "modal window shown and closed",
                    e.lastError());
            }
            {
                e.openReport(0, 0);
                step(std::string(e.lastError()).empty(), round + "modeless window opened", e.lastError());
                WindowCloser closer(hold);
                e.runLoop();
                step(closer.sawWindow() && std::string(e.lastError()).empty(), round + "modeless window shown and closed",
                    e.lastError());
            }
        } else {
            // A modeless window still open at LibExit: the module releases it.
            e.openReport(0, 0);
            step(std::string(e.lastError()).empty(), round + "modeless window left open", e.lastError());
        }
        e.libExit();
        step(std::string(e.lastError()).empty(), round + "LibExit", e.lastError());
        step(FreeLibrary(handle) != FALSE, round + "FreeLibrary");
        step(GetModuleHandleA(library.c_str()) == nullptr, round + "unloaded for real");
    }
    DeleteFileA(publicCopy.c_str());
    DeleteFileA(privateCopy.c_str());
    std::printf("%d failed\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
