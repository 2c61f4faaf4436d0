// Benchmarks of the printed pH map on the stand-in database: one demo day on
// the main line, 4,000 animals unless told otherwise (about 7,800 detail lines,
// 270 pages; 9,999 animals give about 19,600 lines).
//   BM_ColdRun           the first run in the process (statements prepared
//                        and translated for the first time)
//   BM_ColdProduction    the first production in the process, as `phmap
//                        render` and a first preview pay it (fonts, layout
//                        and glyph caches filled)
//   BM_Run               lists written, Q_Relatorio and Q_Total opened
//   BM_Production        every page produced from an open run (tally and
//                        legend included)
//   BM_RunAndProduction  both, as a user's Visualiza up to the last page
// The cold ones come first and run once; filtering them out or running them
// alone does not make them warm or cold.
//
// Counters: pages, detail lines, page cache size; memory in MB: baseMB the
// resident memory before the benchmark, peakMB the peak while it ran (the
// peak is reset at its start where Linux allows), processPeakMB the peak of
// the whole process so far.
//
// The day's size: --animals=N (or PHMAP_BENCH_ANIMALS), --days=D (or
// PHMAP_BENCH_DAYS, default 1; the benchmarks take the last day). The demo
// database is made by a child process into a cache folder (PHMAP_BENCH_CACHE,
// default <temp>/phmap-report-bench) and reused, so neither its making nor its
// memory is in the figures; a rebuilt benchmark makes its own file again.
// --settings=FILE (or PHMAP_BENCH_SETTINGS) takes a database made by `phmap
// demo-db` instead (say, by another build), on its last day of the main line.
#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/hostdb/DemoData.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Report.h"
#include "report/MapaReport.h"
#include "report/MapaState.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-Pass1");
const QString kRolePassword = QStringLiteral("BENCHROLEPASSWORD000000000001");
const QDate kFirstDay(2024, 3, 1);
const char *const kMakeDbFlag = "--make-db=";

struct DaySize
{
    int animals = 4000;
    int days = 1;
};

struct World
{
    std::unique_ptr<data::TGlobal_Library> library;
    report::MapaState state;
    std::unique_ptr<report::MapaReport> mapa;
};

World *world = nullptr;

// --name=value from the arguments (taken out of them), else the environment.
int sizeOption(int &argc, char **argv, const char *name, const char *variable, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            const int value = std::atoi(argv[i] + prefix.size());
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    }
    const QByteArray env = qgetenv(variable);
    return env.isEmpty() ? fallback : env.toInt();
}

// --settings=FILE (or PHMAP_BENCH_SETTINGS): a settings file as `phmap
// demo-db` writes it, for a database made elsewhere (another build's).
QString settingsOption(int &argc, char **argv)
{
    const char *const prefix = "--settings=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            const QString value = QString::fromLocal8Bit(argv[i] + std::strlen(prefix));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    }
    return qEnvironmentVariable("PHMAP_BENCH_SETTINGS");
}

platform::hostdb::DemoOptions demoOptions(const DaySize &size)
{
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = size.animals;
    options.days = size.days;
    options.firstDate = kFirstDay;
    return options;
}

// The cached file belongs to the binary that made it (its size and time):
// a rebuilt benchmark may make another schema or other statistics.
QString cachedDatabase(const DaySize &size)
{
    QString folder = qEnvironmentVariable("PHMAP_BENCH_CACHE");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("phmap-report-bench"));
    QDir().mkpath(folder);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QByteArray stamp = QByteArray::number(self.size()) + ' '
        + QByteArray::number(self.lastModified().toMSecsSinceEpoch()) + ' ' + self.absoluteFilePath().toUtf8();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Sha1).toHex().left(10));
    return QDir(folder).filePath(QStringLiteral("demo-%1d-%2a-%3.db").arg(size.days).arg(size.animals).arg(digest));
}

// The child's side: makes the database under a temporary name, then renames it,
// so an interrupted making never leaves a file that looks complete.
int makeDatabase(const QString &path, const DaySize &size)
{
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        platform::hostdb::createDemoDatabase(partial, demoOptions(size), { kUser, kPassword, kRolePassword });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "making the demo database failed: %s\n", e.what());
        return 1;
    }
    return QFile::rename(partial, path) ? 0 : 1;
}

QString ensureDatabase(const DaySize &size)
{
    const QString path = cachedDatabase(size);
    if (QFileInfo::exists(path))
        return path;
    // Files of the same size made by earlier builds are of no more use.
    const QFileInfo target(path);
    for (const QFileInfo &stale : target.dir().entryInfoList(
             { QStringLiteral("demo-%1d-%2a-*.db").arg(size.days).arg(size.animals) }, QDir::Files))
        QFile::remove(stale.absoluteFilePath());
    std::fprintf(stderr, "making the demo database %s ...\n", qPrintable(path));
    const int status = QProcess::execute(QCoreApplication::applicationFilePath(),
        { QLatin1String(kMakeDbFlag) + path, QStringLiteral("--animals=%1").arg(size.animals),
            QStringLiteral("--days=%1").arg(size.days) });
    if (status != 0 || !QFileInfo::exists(path))
        throw std::runtime_error("the child process could not make the demo database");
    return path;
}

// Opens the module's connection and sets up the run of the main line on
// `day` (its last slaughter day when invalid).
void setUpWorld(World &w, const data::SettingsText &connection, QDate day)
{
    w.library = std::make_unique<data::TGlobal_Library>(data::ModuleSettings::fromText(connection));
    data::Global_Library = w.library.get();
    w.library->applySettingsAndOpen(connection);
    if (!day.isValid()) {
        platform::db::Query q(data::dbConnection());
        q.setSql(QStringLiteral("SELECT MAX(DATA_ABATE) DIA FROM NEXOR_PEC.HISTORICO_ABERTURA_CAMARA "
                                "WHERE ID_LINHA_PRODUCAO = :LINHA"));
        q.param(QStringLiteral("LINHA")).setDouble(platform::hostdb::kDemoMainLine);
        q.open();
        day = platform::db::fromDays(q.field(0).asDateTime()).date();
    }

    w.state.idLinhaProducao = platform::hostdb::kDemoMainLine;
    w.state.dataAbate = day;
    w.state.situacao = 2;
    w.state.ImprimiDataEmissao = true;
    w.mapa = std::make_unique<report::MapaReport>(w.state);
}

data::SettingsText benchConnection(const QString &path)
{
    return data::SettingsText(
        QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=%4\nDRIVER=sqlite\nROLE PASSWORD=%5")
            .arg(path, kUser, kPassword)
            .arg(platform::hostdb::kDemoCompanyMain)
            .arg(kRolePassword));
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

// Resident memory in MB from /proc/self/status ("VmRSS", "VmHWM"); -1 elsewhere.
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double processPeakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kB on Linux
}

// Memory of one benchmark: the peak is reset where Linux allows it
// (clear_refs 5), so peakMB is that benchmark's own.
struct MemoryWatch
{
    MemoryWatch()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        base = statusMb("VmRSS");
    }
    void publish(benchmark::State &state) const
    {
        state.counters["baseMB"] = base;
        state.counters["peakMB"] = statusMb("VmHWM");
        state.counters["processPeakMB"] = processPeakMb();
    }
    double base;
};

void publishDocument(benchmark::State &state, const platform::reporting::Document &doc)
{
    state.counters["pages"] = doc.pageCount();
    state.counters["lines"] = world->mapa->Q_Relatorio().recordCount();
    state.counters["cacheMB"] = double(doc.approximateBytes()) / (1024.0 * 1024.0);
}

void BM_ColdRun(benchmark::State &state)
{
    const MemoryWatch memory;
    for (auto _ : state)
        run(*world);
    state.counters["lines"] = world->mapa->Q_Relatorio().recordCount();
    memory.publish(state);
}
BENCHMARK(BM_ColdRun)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ColdProduction(benchmark::State &state)
{
    run(*world);
    const MemoryWatch memory;
    std::shared_ptr<platform::reporting::Document> doc;
    for (auto _ : state)
        doc = world->mapa->ppRelatorio().produce();
    publishDocument(state, *doc);
    memory.publish(state);
}
BENCHMARK(BM_ColdProduction)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Run(benchmark::State &state)
{
    const MemoryWatch memory;
    for (auto _ : state)
        run(*world);
    state.counters["lines"] = world->mapa->Q_Relatorio().recordCount();
    memory.publish(state);
}
BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Production(benchmark::State &state)
{
    run(*world);
    const MemoryWatch memory;
    std::shared_ptr<platform::reporting::Document> doc;
    for (auto _ : state) {
        doc.reset(); // one document alive at a time, as in the viewer
        doc = world->mapa->ppRelatorio().produce();
    }
    publishDocument(state, *doc);
    memory.publish(state);
}
BENCHMARK(BM_Production)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RunAndProduction(benchmark::State &state)
{
    const MemoryWatch memory;
    std::shared_ptr<platform::reporting::Document> doc;
    for (auto _ : state) {
        doc.reset();
        run(*world);
        doc = world->mapa->ppRelatorio().produce();
    }
    publishDocument(state, *doc);
    memory.publish(state);
}
BENCHMARK(BM_RunAndProduction)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    DaySize size;
    size.animals = sizeOption(argc, argv, "animals", "PHMAP_BENCH_ANIMALS", 4000);
    size.days = sizeOption(argc, argv, "days", "PHMAP_BENCH_DAYS", 1);
    if (argc > 1 && std::strncmp(argv[1], kMakeDbFlag, std::strlen(kMakeDbFlag)) == 0) {
        QCoreApplication app(argc, argv);
        return makeDatabase(QString::fromLocal8Bit(argv[1] + std::strlen(kMakeDbFlag)), size);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // text is measured with real fonts
    benchmark::Initialize(&argc, argv);
    World w;
    try {
        const QString settings = settingsOption(argc, argv);
        if (!settings.isEmpty()) {
            setUpWorld(w, data::readSettingsFile(settings), {});
            std::fprintf(stderr, "demo day %s of %s\n", qPrintable(w.state.dataAbate.toString(Qt::ISODate)),
                qPrintable(settings));
        } else {
            platform::hostdb::validate(demoOptions(size));
            setUpWorld(w, benchConnection(ensureDatabase(size)), kFirstDay.addDays(size.days - 1));
            std::fprintf(stderr, "demo day %s of %d, %d animals on the main line\n",
                qPrintable(w.state.dataAbate.toString(Qt::ISODate)), size.days, size.animals);
        }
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
