// Benchmarks of the printed pH map on the stand-in database: a demo day of
// 4,000 animals on the main line (about 8,000 half readings, 270 pages).
//   BM_Run              lists written, Q_Relatorio and Q_Total opened
//   BM_Production       every page produced from an open run (tally and
//                       legend included)
//   BM_RunAndProduction both, as a user's Visualiza up to the last page
// Counters: pages, detail lines, page cache size, peak resident memory.
#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/db/Query.h"
#include "platform/hostdb/DemoData.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Report.h"
#include "report/MapaReport.h"
#include "report/MapaState.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-Pass1");
const QString kRolePassword = QStringLiteral("BENCHROLEPASSWORD000000000001");
constexpr int kAnimals = 4000;

struct World
{
    QTemporaryDir dir;
    std::unique_ptr<data::TGlobal_Library> library;
    report::MapaState state;
    std::unique_ptr<report::MapaReport> mapa;
};

World *world = nullptr;

bool setUpWorld(World &w)
{
    const QString path = w.dir.filePath(QStringLiteral("demo.db"));
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = kAnimals;
    options.days = 1;
    options.firstDate = QDate(2024, 3, 5);
    const platform::hostdb::DemoSummary summary
        = platform::hostdb::createDemoDatabase(path, options, { kUser, kPassword, kRolePassword });
    std::fprintf(stderr, "demo day %s: %d animals, %d readings\n", qPrintable(summary.lastDate.toString(Qt::ISODate)),
        summary.animals, summary.readings);

    data::ModuleSettings settings;
    settings.driver = QStringLiteral("sqlite");
    settings.rolePassword = kRolePassword;
    w.library = std::make_unique<data::TGlobal_Library>(settings);
    data::Global_Library = w.library.get();
    w.library->applySettingsAndOpen(
        data::SettingsText(QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=%4")
                               .arg(path, kUser, kPassword)
                               .arg(platform::hostdb::kDemoCompanyMain)));

    w.state.idLinhaProducao = platform::hostdb::kDemoMainLine;
    w.state.dataAbate = summary.lastDate;
    w.state.situacao = 2;
    w.state.ImprimiDataEmissao = true;
    w.mapa = std::make_unique<report::MapaReport>(w.state);
    return true;
}

// The run of the report window with its four memos empty.
void run(World &w)
{
    for (const int key : { 2, 4, 3, 6 })
        data::LimpaClausulaIn(key);
    w.state.filtrarCamara = w.state.filtrarLote = w.state.filtrarProcedencia = w.state.filtrarIdade = 0;
    w.state.listaCamaraFiltro = w.state.listaLoteFiltro = w.state.listaProcedenciaFiltro = w.state.listaIdadeFiltro
        = QStringLiteral("<Todas>");
    w.state.idadesDaExecucao.clear();
    for (platform::db::Query *q : { &w.mapa->Q_Relatorio(), &w.mapa->Q_Total() }) {
        q->close();
        w.mapa->bindRunParameters(*q);
        q->open();
    }
}

long peakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kB on Linux
}

void publishCounters(benchmark::State &state, const platform::reporting::Document &doc)
{
    state.counters["pages"] = doc.pageCount();
    state.counters["lines"] = world->mapa->Q_Relatorio().recordCount();
    state.counters["cacheMB"] = double(doc.approximateBytes()) / (1024.0 * 1024.0);
    state.counters["peakRssMB"] = double(peakResidentMb());
}

void BM_Run(benchmark::State &state)
{
    for (auto _ : state)
        run(*world);
    state.counters["lines"] = world->mapa->Q_Relatorio().recordCount();
}
BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Production(benchmark::State &state)
{
    run(*world);
    std::shared_ptr<platform::reporting::Document> doc;
    for (auto _ : state)
        doc = world->mapa->ppRelatorio().produce();
    publishCounters(state, *doc);
}
BENCHMARK(BM_Production)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RunAndProduction(benchmark::State &state)
{
    std::shared_ptr<platform::reporting::Document> doc;
    for (auto _ : state) {
        run(*world);
        doc = world->mapa->ppRelatorio().produce();
    }
    publishCounters(state, *doc);
}
BENCHMARK(BM_RunAndProduction)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // text is measured with real fonts
    benchmark::Initialize(&argc, argv);
    World w;
    try {
        setUpWorld(w);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.mapa.reset();
    data::Global_Library = nullptr;
    return 0;
}
