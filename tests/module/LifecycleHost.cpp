// A host program as field hosts write them: no Qt, the module loaded with
// dlopen and driven through its exports, in the orders (or disorders) the
// lifecycle suite asks for. Exit status 0 when every step went as expected;
// the suite also catches crashes and sanitizer reports through the status.
//
// usage: phmap_lifecycle_host LIBRARY SETTINGS [--loads N] [--windows N]
//          [--no-libexit] [--no-dlclose] [--expect-no-display]
#include "module/phmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Exports
{
    void(PHMAP_CALL *dbSync)(int32_t, int32_t, const char *) = nullptr;
    void(PHMAP_CALL *openReport)(int32_t, int32_t) = nullptr;
    void(PHMAP_CALL *libExit)() = nullptr;
    const char *(PHMAP_CALL *lastError)() = nullptr;
};

int fail(const char *step, const std::string &detail)
{
    std::fprintf(stderr, "lifecycle host: %s: %s\n", step, detail.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail("usage", "LIBRARY SETTINGS [options]");
    const char *library = argv[1];
    int loads = 1, windows = 0;
    bool libExit = true, unload = true, expectNoDisplay = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--loads" && i + 1 < argc)
            loads = std::atoi(argv[++i]);
        else if (a == "--windows" && i + 1 < argc)
            windows = std::atoi(argv[++i]);
        else if (a == "--no-libexit")
            libExit = false;
        else if (a == "--no-dlclose")
            unload = false;
        else if (a == "--expect-no-display")
            expectNoDisplay = true;
        else
            return fail("usage", "unknown option " + a);
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string settings = text.str();

    for (int load = 1; load <= loads; ++load) {
        const std::string round = "load " + std::to_string(load);
        void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return fail(round.c_str(), dlerror());
        Exports e;
        e.dbSync = reinterpret_cast<decltype(e.dbSync)>(dlsym(handle, "DBSyncXE"));
        e.openReport = reinterpret_cast<decltype(e.openReport)>(dlsym(handle, "Ex_F_RMapaRegistroPHV10"));
        e.libExit = reinterpret_cast<decltype(e.libExit)>(dlsym(handle, "LibExit"));
        e.lastError = reinterpret_cast<decltype(e.lastError)>(dlsym(handle, "PhmapLastError"));
        if (!e.dbSync || !e.openReport || !e.libExit || !e.lastError)
            return fail(round.c_str(), "an export is missing");

        e.dbSync(0, 0, settings.c_str());
        const std::string syncError = e.lastError();
        if (expectNoDisplay) {
            // The message a host shows its user: it must say why.
            if (syncError.find("Nenhuma tela dispon") == std::string::npos)
                return fail(round.c_str(), "DBSyncXE without a display answered \"" + syncError + "\"");
            e.openReport(0, 0);
            if (std::string(e.lastError()).empty())
                return fail(round.c_str(), "a window opened without a display");
        } else if (!syncError.empty()) {
            return fail(round.c_str(), "DBSyncXE: " + syncError);
        }
        for (int w = 0; w < windows; ++w) {
            e.openReport(0, 0);
            if (*e.lastError())
                return fail(round.c_str(), std::string("modeless window: ") + e.lastError());
        }
        if (libExit) {
            e.libExit();
            if (*e.lastError())
                return fail(round.c_str(), std::string("LibExit: ") + e.lastError());
        }
        if (!unload)
            break;
        if (dlclose(handle) != 0)
            return fail(round.c_str(), dlerror());
        // Unloaded for real: the next load must run the start-up again.
        if (void *still = dlopen(library, RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(still);
            return fail(round.c_str(), "the library stays loaded after dlclose");
        }
    }
    return 0;
}
