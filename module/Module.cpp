// The module's outer surface: start-up at load, the C exports with their
// error channel, and the release order of LibExit.
//
// States: loaded (data module and dialogs exist, connection closed)
//   -> connected (DBSyncXE) -> released (LibExit) -> unloaded.
// Every export catches at its boundary: no C++ exception crosses the C ABI;
// the failure's text is kept for PhmapLastError().
#define PHMAP_BUILDING
#include "module/phmap.h"

#include "data/DatabaseRoutines.h"
#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "forms/lookup/TF_PesquisaGlobal7.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "mapping/MapeamentoDadosParaJSON.h"
#include "platform/db/Error.h"
#include "report/ReportEntry.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>

namespace {

std::string g_lastError;
QString g_startupError;
QApplication *g_ownApplication = nullptr; // created by us when the host has none; never deleted (see phmapUnload)

void setError(const QString &message)
{
    g_lastError = message.toStdString();
}

// Runs an export's body and routes every failure to the error channel.
template<typename Body>
void guarded(Body &&body)
{
    g_lastError.clear();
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

void ensureApplication()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw std::runtime_error("O programa hospedeiro criou um QCoreApplication sem interface gráfica.");
        return;
    }
    static int argc = 1;
    static char name[] = "phmap";
    static char *argv[] = { name, nullptr };
    g_ownApplication = new QApplication(argc, argv);
    // The module's windows decide their own lifetime (LibExit, unload).
    QApplication::setQuitOnLastWindowClosed(false);
}

void startUp()
{
    ensureApplication();
    data::Global_Library = new data::TGlobal_Library(data::ModuleSettings::load());
    forms::F_PesquisaGlobal7 = new forms::TF_PesquisaGlobal7();
    forms::F_PesquisaGlobal7Report = new forms::TF_PesquisaGlobal7Report();
    data::FormatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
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

void requireStarted()
{
    if (!g_startupError.isEmpty())
        throw std::runtime_error(("O módulo não foi iniciado: " + g_startupError).toStdString());
    if (!data::Global_Library)
        throw std::runtime_error("O módulo já foi liberado (LibExit).");
}

__attribute__((constructor)) void phmapLoad()
{
    // Units' initialisation first: the field-mapping registry.
    try {
        mapping::buildRegistry();
        startUp();
    } catch (const std::exception &e) {
        g_startupError = QString::fromUtf8(e.what());
    } catch (...) {
        g_startupError = QStringLiteral("falha desconhecida na carga");
    }
}

__attribute__((destructor)) void phmapUnload()
{
    try {
        report::releaseWindows();
        releaseModuleObjects();
        // The registry's lists are static storage of the library and are
        // released by its own destructors at this same unload; releasing them
        // here as well would race those destructors when the loader keeps the
        // library until process exit.
        // The application object we created is left to the process: the
        // loader often keeps the library until exit, when Qt's own globals
        // are already gone and deleting it would crash the host's exit.
    } catch (...) {
        // Nothing may escape while the loader unloads the library.
    }
}

} // namespace

extern "C" {

PHMAP_API void PHMAP_CALL DBSyncXE(int32_t, int32_t, const char *settings)
{
    guarded([&] {
        requireStarted();
        ensureApplication();
        data::Global_Library->applySettingsAndOpen(data::SettingsText::fromAnsi(settings));
    });
}

PHMAP_API void PHMAP_CALL SetEmpresa(double codigo_empresa)
{
    guarded([&] {
        requireStarted();
        data::Global_Library->SetEmpresa(codigo_empresa);
    });
}

PHMAP_API void PHMAP_CALL Ex_F_RMapaRegistroPHV10(int32_t, int32_t modal)
{
    guarded([&] {
        requireStarted();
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
    return g_lastError.c_str();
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
