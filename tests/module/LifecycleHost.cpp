// A host program as field hosts write them: no Qt, the module loaded with
// dlopen and driven through its exports, in the orders (or disorders) the
// lifecycle suite asks for. Exit status 0 when every step went as expected;
// the suite also catches crashes and sanitizer reports through the status.
//
// usage: phmap_lifecycle_host LIBRARY SETTINGS [--loads N] [--windows N]
//          [--no-libexit] [--no-dlclose] [--expect-no-display] [--worker-threads N]
#include "module/phmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Exports
{
    void(PHMAP_CALL *dbSync)(int32_t, int32_t, const char *) = nullptr;
    void(PHMAP_CALL *setEmpresa)(double) = nullptr;
    void(PHMAP_CALL *openReport)(int32_t, int32_t) = nullptr;
    void(PHMAP_CALL *libExit)() = nullptr;
    const char *(PHMAP_CALL *lastError)() = nullptr;
};

int fail(const char *step, const std::string &detail)
{
    std::fprintf(stderr, "lifecycle host: %s: %s\n", step, detail.c_str());
    return 1;
}

// What a worker thread of a careless host does: every export, again and
// again, while the interface thread uses the module. Each call must be
// refused with the rule, never run. Returns "" or what went wrong.
std::string callFromWorker(const Exports &e, const std::string &settings)
{
    const auto refused = [&](const char *name) -> std::string {
        const std::string text = e.lastError();
        if (text.find("chame o módulo a partir da thread da interface") == std::string::npos)
            return std::string(name) + " from a worker thread answered \"" + text + "\"";
        return {};
    };
    for (int i = 0; i < 50; ++i) {
        e.dbSync(0, 0, settings.c_str());
        if (std::string why = refused("DBSyncXE"); !why.empty())
            return why;
        e.setEmpresa(1);
        if (std::string why = refused("SetEmpresa"); !why.empty())
            return why;
        e.openReport(0, 0);
        if (std::string why = refused("Ex_F_RMapaRegistroPHV10"); !why.empty())
            return why;
    }
    e.libExit();
    return refused("LibExit");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail("usage", "LIBRARY SETTINGS [options]");
    const char *library = argv[1];
    int loads = 1, windows = 0;
    int workers = 0;
    bool libExit = true, unload = true, expectNoDisplay = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--loads" && i + 1 < argc)
            loads = std::atoi(argv[++i]);
        else if (a == "--windows" && i + 1 < argc)
            windows = std::atoi(argv[++i]);
        else if (a == "--worker-threads" && i + 1 < argc)
            workers = std::atoi(argv[++i]);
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
        e.setEmpresa = reinterpret_cast<decltype(e.setEmpresa)>(dlsym(handle, "SetEmpresa"));
        e.openReport = reinterpret_cast<decltype(e.openReport)>(dlsym(handle, "Ex_F_RMapaRegistroPHV10"));
        e.libExit = reinterpret_cast<decltype(e.libExit)>(dlsym(handle, "LibExit"));
        e.lastError = reinterpret_cast<decltype(e.lastError)>(dlsym(handle, "PhmapLastError"));
        if (!e.dbSync || !e.setEmpresa || !e.openReport || !e.libExit || !e.lastError)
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
        if (workers > 0) {
            std::vector<std::string> outcomes(static_cast<size_t>(workers));
            std::vector<std::thread> threads;
            for (int t = 0; t < workers; ++t)
                threads.emplace_back([&, t] { outcomes[size_t(t)] = callFromWorker(e, settings); });
            // Meanwhile the interface thread reconnects: its calls must keep working.
            std::string mainError;
            for (int i = 0; i < 10 && mainError.empty(); ++i) {
                e.dbSync(0, 0, settings.c_str());
                mainError = e.lastError();
            }
            for (std::thread &t : threads)
                t.join();
            if (!mainError.empty())
                return fail(round.c_str(), "DBSyncXE beside worker threads: " + mainError);
            for (const std::string &outcome : outcomes)
                if (!outcome.empty())
                    return fail(round.c_str(), outcome);
            e.setEmpresa(1);
            if (*e.lastError())
                return fail(round.c_str(), std::string("SetEmpresa after the workers: ") + e.lastError());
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
