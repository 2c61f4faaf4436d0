// The module's outer surface: start-up at load, the C exports with their
// error channel, and the release order of LibExit and of the unload.
//
// States: loaded (data module and dialogs exist, connection closed)
//   -> connected (DBSyncXE) -> released (LibExit) -> unloaded.
// A load without a display stays "waiting": every export first retries the
// start-up (requireStarted) and fails with the reason while it cannot run.
// Every export catches at its boundary: no C++ exception crosses the C ABI;
// the failure's text is kept for PhmapLastError().
//
// Threads: the exports belong to the thread that started the module's Qt
// (the owner: the thread of the application object, the host's or ours).
// Windows, the connection and the error text are that thread's alone, so a
// call from any other thread is refused before it touches them, and its
// PhmapLastError() is the refusal. Until an owner exists (no display yet, or
// Windows before the first export) the attempts to start run one at a time.
//
// Invariants of the unload (phmapUnload), which runs either inside the host's
// dlclose or after the whole C++ run time has ended at process exit:
//  1. Nothing the unload touches has a static destructor: the module's state
//     lives on the heap behind bare pointers, so the run time cannot have
//     destroyed it first.
//  2. Nothing that outlives the library may keep a pointer into it: post
//     routines are removed, windows and dialogs deleted, and the application
//     object the module created is deleted, so the next load starts afresh.
//  3. At process exit nothing is released: Qt's own globals are gone by then
//     and the system reclaims the memory.
//  4. If the host's own application object ends first, its post routine
//     releases the windows and the module objects while Qt still stands.
#define PHMAP_BUILDING
#include "module/phmap.h"

#include "data/DatabaseRoutines.h"
#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "forms/lookup/TF_PesquisaGlobal7.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "mapping/MapeamentoDadosParaJSON.h"
#include "module/DisplayProbe.h"
#include "platform/db/Error.h"
#include "platform/reporting/Fonts.h"
#include "platform/widgets/QtTranslations.h"
#include "report/ReportEntry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <semaphore.h>
extern "C" int __cxa_atexit(void (*function)(void *), void *argument, void *dso);
// Present only in sanitizer builds: marks a block that outlives the library on purpose.
extern "C" void __lsan_ignore_object(const void *) __attribute__((weak));
#endif

namespace {

struct ModuleState
{
    std::string lastError;
    QString startupError;
    bool waitingForDisplay = false;
    bool applicationEnded = false;
    // Created by us when the host has none; deleted when the library is
    // unloaded, never at process exit. Qt keeps references to argc and argv
    // for the application's whole life, so they live here with it.
    std::unique_ptr<QApplication> ownApplication;
    int argc = 1;
    char name[6] = "phmap";
    char *argv[2] = { name, nullptr };
};

ModuleState *g_state = nullptr;
// Set when the load could not even create the state: no call can succeed then.
// Without it a null state is a load still to come (Windows starts on the
// first export), and nothing has failed yet.
bool g_loadFailed = false;

// Both trivially destructible (invariant 1 below): the thread the exports
// belong to, set once the module's Qt stands, and the lock of the start
// attempts before that.
std::atomic<QThread *> g_ownerThread { nullptr };
QBasicMutex g_startLock;

const char kOtherThread[] = "Chamada recusada: o módulo pertence à thread que iniciou as suas janelas; "
                            "chame o módulo a partir da thread da interface do programa hospedeiro.";

#if !defined(_WIN32)
// Posted by the C library among the process's exit handlers, which all run
// before the loader unloads what is still loaded: at unload time a posted
// witness means the process is exiting, an unposted one a dlclose. The
// semaphore and the handler (the C library's own sem_post) outlive this
// library on purpose: the handler cannot be withdrawn once registered.
sem_t *g_exitWitness = nullptr;

bool processIsExiting()
{
    int value = 0;
    return g_exitWitness && sem_getvalue(g_exitWitness, &value) == 0 && value > 0;
}
#endif

void setError(const QString &message)
{
    g_state->lastError = message.toStdString();
}

void load();
void keepQtLoaded();
void startUp();

// The owner is the thread of the application object; nothing without one.
void noteOwnerThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        g_ownerThread.store(app->thread(), std::memory_order_release);
}

template<typename Body>
void runBody(Body &&body)
{
    g_state->lastError.clear();
    try {
        body();
    } catch (const platform::db::DbError &e) {
        setError(e.message());
    } catch (const std::exception &e) {
        setError(QString::fromUtf8(e.what()));
    } catch (...) {
        setError(QStringLiteral("Erro desconhecido no módulo."));
    }
}

// Runs an export's body on the owner thread and routes every failure to the
// error channel; on any other thread the call is refused untouched.
template<typename Body>
void guarded(Body &&body)
{
    if (!g_ownerThread.load(std::memory_order_acquire)) {
        const QMutexLocker lock(&g_startLock);
        if (!g_state)
            load(); // first export on Windows (see DllMain)
        if (!g_state)
            return; // out of memory at the load: PhmapLastError says so
        if (!g_ownerThread.load(std::memory_order_acquire)) {
            if (g_state->waitingForDisplay)
                startUp(); // a display may have come up since the load
            if (!g_ownerThread.load(std::memory_order_acquire)) {
                // Qt still does not stand: the body fails at once with the
                // reason (or releases nothing), one caller at a time.
                runBody(body);
                return;
            }
        }
    }
    if (g_ownerThread.load(std::memory_order_acquire) != QThread::currentThread())
        return; // PhmapLastError answers the refusal on this thread
    runBody(body);
}

void releaseModuleObjects()
{
    delete forms::F_PesquisaGlobal7;
    forms::F_PesquisaGlobal7 = nullptr;
    delete forms::F_PesquisaGlobal7Report;
    forms::F_PesquisaGlobal7Report = nullptr;
    delete data::Global_Library;
    data::Global_Library = nullptr;
}

// The host's application object is ending: the windows and dialogs cannot
// outlive it.
void releaseAtApplicationEnd()
{
    report::releaseWindows();
    releaseModuleObjects();
    if (g_state)
        g_state->applicationEnded = true;
}

// False (and the reason kept) when no window can be shown in this process.
bool ensureApplication()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw std::runtime_error("O programa hospedeiro criou um QCoreApplication sem interface gráfica.");
        return true;
    }
    const QString reason = module::displayUnavailableReason();
    if (!reason.isEmpty()) {
        g_state->waitingForDisplay = true;
        g_state->startupError = QStringLiteral("Nenhuma tela disponível para as janelas do módulo: %1.").arg(reason);
        return false;
    }
    g_state->ownApplication = std::make_unique<QApplication>(g_state->argc, g_state->argv);
    // The module's windows decide their own lifetime (LibExit, unload).
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

// Qt's own dialogs and menus (print, page set-up, files, the memos' context
// menu) speak Portuguese, as the module's texts do, on any system locale.
void installTranslations()
{
    platform::widgets::installQtTranslations();
}

void startUp()
{
    g_state->waitingForDisplay = false;
    g_state->startupError.clear();
    if (!ensureApplication())
        return;
    noteOwnerThread();
    qAddPostRoutine(releaseAtApplicationEnd);
    installTranslations();
    data::Global_Library = new data::TGlobal_Library(data::ModuleSettings::load());
    forms::F_PesquisaGlobal7 = new forms::TF_PesquisaGlobal7();
    forms::F_PesquisaGlobal7Report = new forms::TF_PesquisaGlobal7Report();
    data::FormatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

// The retry of a start-up that waits for a display is the gate's (guarded).
void requireStarted()
{
    if (!g_state->startupError.isEmpty()) {
        if (g_state->waitingForDisplay)
            throw std::runtime_error(g_state->startupError.toStdString());
        throw std::runtime_error(("O módulo não foi iniciado: " + g_state->startupError).toStdString());
    }
    if (g_state->applicationEnded)
        throw std::runtime_error("A aplicação do programa hospedeiro já foi encerrada.");
    if (!data::Global_Library)
        throw std::runtime_error("O módulo já foi liberado (LibExit).");
}

// SetEmpresa and the report need the connection DBSyncXE opens: a host that
// calls them first is told what to do, not that "the connection is closed".
void requireConnected()
{
    if (!data::Global_Library->DBXConnection.connected())
        throw std::runtime_error(
            "A conexão com o banco de dados não está aberta: chame DBSyncXE com as configurações de conexão antes.");
}

void load()
{
    try {
        g_state = new (std::nothrow) ModuleState;
        g_loadFailed = g_state == nullptr;
        if (!g_state)
            return;
        keepQtLoaded();
        // Units' initialisation first: the field-mapping registry.
        mapping::buildRegistry();
        startUp();
    } catch (const std::exception &e) {
        if (g_state)
            g_state->startupError = QString::fromUtf8(e.what());
    } catch (...) {
        if (g_state)
            g_state->startupError = QStringLiteral("falha desconhecida na carga");
    }
}

void unload()
{
    if (!g_state)
        return;
    try {
        qRemovePostRoutine(releaseAtApplicationEnd);
        report::releaseWindows();
        releaseModuleObjects();
        platform::reporting::fonts::releaseCaches();
        delete g_state;
        g_state = nullptr;
        g_ownerThread.store(nullptr, std::memory_order_release);
    } catch (...) {
        // Nothing may escape while the loader unloads the library.
    }
}

#if defined(_WIN32)

// Windows runs a library's attach and detach under the loader lock, where Qt
// must not start (it loads its platform plug-in): the start-up waits for the
// first export (guarded). A detach with a reserved pointer is the process
// ending: nothing is released then (invariant 3).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        unload();
    return TRUE;
}

// Qt is not made to be unloaded and loaded again in one process (see the
// other branch): its DLLs are pinned for the process's life.
void keepQtLoaded()
{
    const void *symbols[] = { reinterpret_cast<const void *>(&qVersion),
        reinterpret_cast<const void *>(&QGuiApplication::staticMetaObject),
        reinterpret_cast<const void *>(&QApplication::staticMetaObject) };
    for (const void *symbol : symbols) {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
            static_cast<LPCWSTR>(symbol), &module);
    }
}

#else

// Qt is not made to be unloaded and loaded again in one process (its globals,
// exit handlers and plug-ins assume one life), and a host without Qt of its
// own would drop it with this library. Qt's libraries therefore stay for the
// process, as they do anyway once a platform plug-in holds them; only this
// library comes and goes.
void keepQtLoaded()
{
    const void *symbols[] = { reinterpret_cast<const void *>(&qVersion),
        reinterpret_cast<const void *>(&QGuiApplication::staticMetaObject),
        reinterpret_cast<const void *>(&QApplication::staticMetaObject) };
    for (const void *symbol : symbols) {
        Dl_info info {};
        if (dladdr(symbol, &info) && info.dli_fname)
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

__attribute__((constructor)) void phmapLoad()
{
    g_exitWitness = new (std::nothrow) sem_t;
    if (g_exitWitness && sem_init(g_exitWitness, 0, 0) == 0) {
        if (__lsan_ignore_object)
            __lsan_ignore_object(g_exitWitness);
        // Through void (*)(): the C library calls it with the one pointer it takes.
        __cxa_atexit(reinterpret_cast<void (*)(void *)>(reinterpret_cast<void (*)()>(&sem_post)), g_exitWitness, nullptr);
    }
    load();
}

__attribute__((destructor)) void phmapUnload()
{
    if (!processIsExiting())
        unload();
}

#endif

} // namespace

extern "C" {

PHMAP_API void PHMAP_CALL DBSyncXE(int32_t, int32_t, const char *settings)
{
    guarded([&] {
        requireStarted();
        data::Global_Library->applySettingsAndOpen(data::SettingsText::fromAnsi(settings));
    });
}

PHMAP_API void PHMAP_CALL SetEmpresa(double codigo_empresa)
{
    guarded([&] {
        requireStarted();
        requireConnected();
        data::Global_Library->SetEmpresa(codigo_empresa);
    });
}

PHMAP_API void PHMAP_CALL Ex_F_RMapaRegistroPHV10(int32_t, int32_t modal)
{
    guarded([&] {
        requireStarted();
        requireConnected();
        report::Ex_F_RMapaRegistroPHV10((modal & 0xFF) != 0);
    });
}

PHMAP_API void PHMAP_CALL LibExit(void)
{
    guarded([&] {
        releaseModuleObjects();
    });
}

PHMAP_API const char *PHMAP_CALL PhmapLastError(void)
{
    if (!g_state)
        return g_loadFailed ? "O módulo não pôde ser carregado (memória insuficiente)." : "";
    if (QThread *owner = g_ownerThread.load(std::memory_order_acquire))
        return owner == QThread::currentThread() ? g_state->lastError.c_str() : kOtherThread;
    const QMutexLocker lock(&g_startLock);
    return g_state->lastError.c_str();
}

PHMAP_API void PHMAP_CALL PhmapRunEventLoop(void)
{
    guarded([&] {
        requireStarted();
        while (report::hasVisibleWindows())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

} // extern "C"
