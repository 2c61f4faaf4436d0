// Benchmark of the pH summary on the stand-in database: a month (30 demo
// days) of the main line at 4,000 animals a day, about 240,000 readings,
// unless --animals/--days say otherwise.
//   BM_ColdSummary  the first load in the process (statements prepared and
//                   translated for the first time)
//   BM_Summary      the whole load: lists, readings, anomaly rows, figures
//   BM_SummaryDay   the last day alone, as the map's preview opens it
// The target is 2 s for the month, the time `phmap resumo` spends on data.
//
// Counters: readings, halves, reasons, days out of control; memory in MB as in ReportBench
// (peakMB that of the benchmark, where Linux allows resetting it).
//
// The demo database is made by a child process into a cache folder
// (PHMAP_BENCH_CACHE, default <temp>/phmap-summary-bench) and reused, so
// neither its making nor its memory is in the figures; a rebuilt benchmark
// makes its own file again. --settings=FILE (or PHMAP_BENCH_SETTINGS) takes a
// database made by `phmap demo-db` instead, from its first slaughter day on
// the main line.
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/hostdb/DemoData.h"
#include "report/summary/SummaryData.h"

#include <QCoreApplication>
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
#include <stdexcept>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-Pass1");
const QString kRolePassword = QStringLiteral("BENCHROLEPASSWORD000000000001");
const QDate kFirstDay(2024, 3, 1);
const char *const kMakeDbFlag = "--make-db=";

struct PlantSize
{
    int animals = 4000;
    int days = 30;
};

PlantSize plant;
QDate firstDay = kFirstDay;
std::unique_ptr<data::TGlobal_Library> library;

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

platform::hostdb::DemoOptions demoOptions()
{
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = plant.animals;
    options.days = plant.days;
    options.firstDate = kFirstDay;
    return options;
}

// The cached file belongs to the binary that made it (its size and time).
QString cachedDatabase()
{
    QString folder = qEnvironmentVariable("PHMAP_BENCH_CACHE");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("phmap-summary-bench"));
    QDir().mkpath(folder);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QByteArray stamp = QByteArray::number(self.size()) + ' '
        + QByteArray::number(self.lastModified().toMSecsSinceEpoch()) + ' ' + self.absoluteFilePath().toUtf8();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Sha1).toHex().left(10));
    return QDir(folder).filePath(QStringLiteral("demo-%1d-%2a-%3.db").arg(plant.days).arg(plant.animals).arg(digest));
}

int makeDatabase(const QString &path)
{
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        platform::hostdb::createDemoDatabase(partial, demoOptions(), { kUser, kPassword, kRolePassword });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "making the demo database failed: %s\n", e.what());
        return 1;
    }
    return QFile::rename(partial, path) ? 0 : 1;
}

QString ensureDatabase()
{
    const QString path = cachedDatabase();
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo target(path);
    for (const QFileInfo &stale : target.dir().entryInfoList(
             { QStringLiteral("demo-%1d-%2a-*.db").arg(plant.days).arg(plant.animals) }, QDir::Files))
        QFile::remove(stale.absoluteFilePath());
    std::fprintf(stderr, "making the demo database %s ...\n", qPrintable(path));
    const int status = QProcess::execute(QCoreApplication::applicationFilePath(),
        { QLatin1String(kMakeDbFlag) + path, QStringLiteral("--animals=%1").arg(plant.animals),
            QStringLiteral("--days=%1").arg(plant.days) });
    if (status != 0 || !QFileInfo::exists(path))
        throw std::runtime_error("the child process could not make the demo database");
    return path;
}

report::summary::SummaryRequest request(const QDate &from, const QDate &to)
{
    report::summary::SummaryRequest r;
    r.idLinhaProducao = platform::hostdb::kDemoMainLine;
    r.from = from;
    r.to = to;
    return r;
}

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

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void publish(benchmark::State &state, const report::summary::SummaryData &data)
{
    state.counters["readings"] = double(data.readings);
    state.counters["halves"] = double(data.halves);
    state.counters["reasons"] = double(data.reasons.size());
    int outOfControl = 0;
    for (const auto &day : data.days)
        outOfControl += day.outOfControl ? 1 : 0;
    state.counters["outOfControlDays"] = outOfControl;
    state.counters["peakMB"] = statusMb("VmHWM");
}

void summaryOf(benchmark::State &state, const QDate &from, const QDate &to)
{
    resetPeak();
    report::summary::SummaryData data;
    for (auto _ : state) {
        data = report::summary::loadSummary(request(from, to));
        benchmark::DoNotOptimize(data.readings);
    }
    publish(state, data);
}

void BM_ColdSummary(benchmark::State &state)
{
    summaryOf(state, firstDay, firstDay.addDays(plant.days - 1));
}
BENCHMARK(BM_ColdSummary)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Summary(benchmark::State &state)
{
    summaryOf(state, firstDay, firstDay.addDays(plant.days - 1));
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SummaryDay(benchmark::State &state)
{
    const QDate last = firstDay.addDays(plant.days - 1);
    summaryOf(state, last, last);
}
BENCHMARK(BM_SummaryDay)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    plant.animals = sizeOption(argc, argv, "animals", "PHMAP_BENCH_ANIMALS", 4000);
    plant.days = sizeOption(argc, argv, "days", "PHMAP_BENCH_DAYS", 30);
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strncmp(argv[1], kMakeDbFlag, std::strlen(kMakeDbFlag)) == 0)
        return makeDatabase(QString::fromLocal8Bit(argv[1] + std::strlen(kMakeDbFlag)));
    benchmark::Initialize(&argc, argv);
    try {
        const QString settings = settingsOption(argc, argv);
        data::SettingsText connection;
        if (!settings.isEmpty()) {
            connection = data::readSettingsFile(settings);
        } else {
            platform::hostdb::validate(demoOptions());
            connection = data::SettingsText(
                QStringLiteral(
                    "SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=%4\nDRIVER=sqlite\nROLE PASSWORD=%5")
                    .arg(ensureDatabase(), kUser, kPassword)
                    .arg(platform::hostdb::kDemoCompanyMain)
                    .arg(kRolePassword));
        }
        library = std::make_unique<data::TGlobal_Library>(data::ModuleSettings::fromText(connection));
        data::Global_Library = library.get();
        library->applySettingsAndOpen(connection);
        if (!settings.isEmpty()) {
            platform::db::Query q(data::dbConnection());
            q.setSql(QStringLiteral("SELECT MIN(DATA_ABATE) DIA FROM NEXOR_PEC.HISTORICO_ABERTURA_CAMARA "
                                    "WHERE ID_LINHA_PRODUCAO = :LINHA"));
            q.param(QStringLiteral("LINHA")).setDouble(platform::hostdb::kDemoMainLine);
            q.open();
            firstDay = platform::db::dateFromDays(q.field(0).asDateTime());
        }
        std::fprintf(stderr, "%d days from %s on the main line\n", plant.days,
            qPrintable(firstDay.toString(Qt::ISODate)));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    data::Global_Library = nullptr;
    library.reset();
    return 0;
}
