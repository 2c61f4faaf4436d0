// phmap-host: a demo host that drives the plug-in exactly as the
// slaughterhouse system does: load the library with the platform's loader,
// resolve the exports by name, call them in the documented order, unload.
// It links nothing of the module and no Qt: only the C interface.
#include "module/phmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using DBSyncXE_t = void(PHMAP_CALL *)(int32_t, int32_t, const char *);
using SetEmpresa_t = void(PHMAP_CALL *)(double);
using Ex_t = void(PHMAP_CALL *)(int32_t, int32_t);
using LibExit_t = void(PHMAP_CALL *)(void);
using LastError_t = const char *(PHMAP_CALL *)(void);
using RunLoop_t = void(PHMAP_CALL *)(void);

// Printed for a missing settings file, a flag without its value or any unknown argument; each of
// these then ends the program with status 2.
void usage()
{
    std::fprintf(stderr,
        "uso: phmap-host --settings ARQUIVO [--library CAMINHO] [--company N] [--modeless]\n"
        "  Carrega o módulo, conecta com o arquivo de configuração (linhas NOME=VALOR),\n"
        "  opcionalmente muda a empresa, abre a janela do relatório, depois libera\n"
        "  e descarrega o módulo.\n");
}

// The module is looked for relative to the program's own path. For example, on Linux,
// "build/host/phmap-host" gives "build/host/../module/libphmap.so", and a bare "phmap-host" gives
// "./../module/libphmap.so". On Windows, a path with no separator gives plain "phmap.dll", so the
// loader's own search decides which file is loaded.
std::string defaultLibrary(const char *argv0)
{
    std::string self = argv0;
#if defined(_WIN32)
    // Deployed as the field's hosts are: the DLL beside the program.
    const auto slash = self.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "phmap.dll";
#else
    const auto slash = self.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    return dir + "/../module/libphmap.so";
#endif
}

} // namespace

int main(int argc, char **argv)
{
    std::string settingsFile, library = defaultLibrary(argv[0]);
    bool modeless = false, haveCompany = false;
    double company = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after a flag and moves past it. A flag that is the last argument
        // prints the usage and exits with 2 at once.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--settings")
            settingsFile = next();
        else if (a == "--library")
            library = next();
        else if (a == "--company") {
            // With no end pointer, text that is not a number reads as 0, and that 0 is still sent
            // to SetEmpresa because haveCompany is set.
            company = std::strtod(next().c_str(), nullptr);
            haveCompany = true;
        } else if (a == "--modeless")
            modeless = true;
        else {
            usage();
            return 2;
        }
    }
    if (settingsFile.empty()) {
        usage();
        return 2;
    }

    // Binary mode hands the file to the module byte for byte, with no line-ending translation on
    // Windows.
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "phmap-host: não foi possível ler %s\n", settingsFile.c_str());
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string settings = buffer.str();

#if !defined(_WIN32)
    // The module reads its own settings (driver, role password) from this file.
    setenv("PHMAP_SETTINGS", settingsFile.c_str(), 1);
    // RTLD_NOW resolves every symbol while loading, so a missing dependency fails here instead of
    // during a later call. RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "phmap-host: não foi possível carregar %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    auto resolve = [&](const char *name) { return dlsym(handle, name); };
#else
    _putenv_s("PHMAP_SETTINGS", settingsFile.c_str());
    HMODULE handle = LoadLibraryA(library.c_str());
    if (!handle) {
        std::fprintf(stderr, "phmap-host: não foi possível carregar %s\n", library.c_str());
        return 1;
    }
    auto resolve = [&](const char *name) { return reinterpret_cast<void *>(GetProcAddress(handle, name)); };
#endif

    auto dbSync = reinterpret_cast<DBSyncXE_t>(resolve("DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresa_t>(resolve("SetEmpresa"));
    auto openReport = reinterpret_cast<Ex_t>(resolve("Ex_F_RMapaRegistroPHV10"));
    auto libExit = reinterpret_cast<LibExit_t>(resolve("LibExit"));
    auto lastError = reinterpret_cast<LastError_t>(resolve("PhmapLastError"));
    auto runLoop = reinterpret_cast<RunLoop_t>(resolve("PhmapRunEventLoop"));
    // All six exports must resolve before any of them is called.
    if (!dbSync || !setEmpresa || !openReport || !libExit || !lastError || !runLoop) {
        std::fprintf(stderr, "phmap-host: falta uma exportação em %s\n", library.c_str());
        return 1;
    }

    int status = 0;
    // Each call is followed by a read of the module's last error. A non-empty message sets status
    // to 1, and it stays 1. So once one step fails, every later check also returns false.
    auto check = [&](const char *what) {
        const char *e = lastError();
        if (e && *e) {
            std::fprintf(stderr, "phmap-host: %s falhou: %s\n", what, e);
            status = 1;
        }
        return status == 0;
    };

    dbSync(0, 0, settings.c_str());
    // The comma operator calls SetEmpresa only when --company was given, then checks it. Because
    // of the short-circuit, the report is never opened after a failed connection or company
    // change.
    if (check("DBSyncXE") && (!haveCompany || (setEmpresa(company), check("SetEmpresa")))) {
        openReport(0, modeless ? 0 : 1);
        if (check("Ex_F_RMapaRegistroPHV10") && modeless) {
            // In modeless mode the report call returns with the window still open, so the host
            // runs the module's event loop until it ends.
            runLoop();
            check("PhmapRunEventLoop");
        }
    }
    // LibExit runs whether or not the earlier steps failed, so the module is always released
    // before it is unloaded.
    libExit();
    check("LibExit");

#if !defined(_WIN32)
    dlclose(handle);
#else
    FreeLibrary(handle);
#endif
    // 0 on success, 1 when any module call or the loading failed.
    return status;
}
