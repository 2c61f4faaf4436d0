// Benchmarks of the stand-in: the report's statements on one line and day of
// a 30-day demo plant of 4,000 animals a day (about 8,000 half readings), and
// 10,000 tally inserts one statement each. Targets: each statement under
// 0.3 s, the inserts under 0.3 s in all.
//
// The plant is generated once into a temporary folder (a few seconds), or
// taken from PHMAP_BENCH_DB (with PHMAP_BENCH_SETTINGS) when both are set.
#include "platform/db/Connection.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Settings.h"
#include "platform/hostdb/StandInDialect.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

using namespace platform;

// The benchmark day is the 15th of the 30 generated days, so it falls inside the demo range.
const QDate kFirstDay(2024, 3, 1);
const QDate kBenchDay(2024, 3, 15);

// dir stays null when the environment names an existing database, and then nothing is generated or
// deleted.
struct Plant
{
    std::unique_ptr<QTemporaryDir> dir;
    hostdb::Settings settings;
};

const Plant &plant()
{
    // The lambda-initialised static builds the plant once per process; the first benchmark to call
    // connect pays for it. The environment path is taken only when both variables are set and the
    // database file exists. Otherwise the plant is generated even if just one of them is set.
    static const Plant p = [] {
        Plant p;
        const QString db = qEnvironmentVariable("PHMAP_BENCH_DB");
        const QString settings = qEnvironmentVariable("PHMAP_BENCH_SETTINGS");
        if (!db.isEmpty() && !settings.isEmpty() && QFile::exists(db)) {
            // Only the settings are loaded. connect later takes the database path from their
            // ServerName, not from PHMAP_BENCH_DB.
            p.settings = hostdb::Settings::load(settings);
            return p;
        }
        // Held by pointer so the folder, and the plant inside it, live as long as the static
        // Plant.
        p.dir = std::make_unique<QTemporaryDir>();
        const QString path = p.dir->filePath(QStringLiteral("plant.db"));
        hostdb::DemoOptions options;
        options.animalsPerDay = 4000;
        options.days = 30;
        options.firstDate = kFirstDay;
        // Passwords of 16 and 29 characters are generated per run. They are stored in the settings
        // below so connect can log in with them.
        const hostdb::DatabaseAccount account { QStringLiteral("BENCH"), hostdb::generatePassword(16),
            hostdb::generatePassword(29) };
        hostdb::createDemoDatabase(path, options, account);
        // For the sqlite driver the server name is the database file path.
        p.settings.setValue(QLatin1String(hostdb::Settings::ServerName), path);
        p.settings.setValue(QLatin1String(hostdb::Settings::UserName), account.userName);
        p.settings.setValue(QLatin1String(hostdb::Settings::Password), account.password);
        p.settings.setValue(QLatin1String(hostdb::Settings::RolePassword), account.rolePassword);
        return p;
    }();
    return p;
}

// A connection set up as the module sets up its own.
std::unique_ptr<db::Connection> connect()
{
    const hostdb::Settings &s = plant().settings;
    auto c = std::make_unique<db::Connection>(QStringLiteral("sqlite"));
    c->setDialect(hostdb::makeStandInDialect());
    c->setDatabase(s.value(QLatin1String(hostdb::Settings::ServerName)));
    c->setUserName(s.value(QLatin1String(hostdb::Settings::UserName)));
    c->setPassword(s.value(QLatin1String(hostdb::Settings::Password)));
    const QString role = s.value(QLatin1String(hostdb::Settings::RolePassword));
    // Registered before open() so the role, session parameters and company are set on this
    // connection. The role password is appended to the statement text, and the company goes in as
    // the double 1.
    c->setAfterConnect([role](db::Connection &conn) {
        db::Query q(conn);
        q.setSql(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ") + role);
        q.execute();
        q.setSql(QStringLiteral("BEGIN NEXOR.SET_NLS_PARAMETERS; END;"));
        q.execute();
        q.setSql(QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"));
        q.param(QStringLiteral("empresa")).setDouble(1);
        q.execute();
    });
    c->open();
    return c;
}

QString statement(const char *file)
{
    // PHMAP_SQL_DIR is a string literal joined at compile time. A missing file throws
    // std::runtime_error.
    QFile f(QStringLiteral(PHMAP_SQL_DIR "/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing statement file " + f.fileName().toStdString());
    return QString::fromUtf8(f.readAll());
}

// Each benchmark prepares one connection and one query outside the loop. Each timed iteration then
// closes, rebinds all seven parameters and opens, and rows keeps the count of the last open.
void runReportStatement(benchmark::State &state, const char *file)
{
    auto connection = connect();
    db::Query q(*connection);
    q.setSql(statement(file));
    int rows = 0;
    for (auto _ : state) {
        // Closing first lets open() run again with the new values. On the first iteration the
        // query has not been opened yet.
        q.close();
        q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(hostdb::kDemoMainLine);
        // toDays turns the QDate into the day number that setDate takes.
        q.param(QStringLiteral("DATA_ABATE")).setDate(db::toDays(kBenchDay));
        q.param(QStringLiteral("SITUACAO")).setInt32(2);
        q.param(QStringLiteral("FILTRARPROCEDENCIA")).setInt32(0);
        q.param(QStringLiteral("FILTRARLOTE")).setInt32(0);
        q.param(QStringLiteral("FILTRARCAMARA")).setInt32(0);
        q.param(QStringLiteral("FILTRARIDADE")).setInt32(0);
        q.open();
        // Read inside the loop so counting rows is part of the timed work.
        rows = q.recordCount();
    }
    state.counters["rows"] = rows;
}

void BM_ReportStatement(benchmark::State &state)
{
    runReportStatement(state, "report.sql");
}

void BM_TotalStatement(benchmark::State &state)
{
    runReportStatement(state, "total.sql");
}

void BM_AnomalyStatement(benchmark::State &state)
{
    runReportStatement(state, "anomalias.sql");
}

// The report summary's tally: one INSERT per anomaly code, each committed by itself.
void BM_TallyInserts10000(benchmark::State &state)
{
    auto connection = connect();
    for (auto _ : state) {
        // Removing key 6's rows is untimed, so every iteration inserts into the same starting
        // state.
        state.PauseTiming();
        {
            db::Query clear(*connection);
            clear.setSql(QStringLiteral("DELETE NEXOR.CLAUSULA_IN WHERE CHAVE = :Chave"));
            clear.param(QStringLiteral("Chave")).setInt32(6);
            clear.execute();
        }
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            // Unlike BM_InsertWithReusedStatement, a fresh Query is built per row. The text and
            // the three parameters are therefore set up again 10,000 times.
            db::Query q(*connection);
            q.addLine(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)"));
            q.addLine(QStringLiteral("VALUES ( :CHAVE , :HABILITACAO, :QTDE )"));
            q.param(QStringLiteral("CHAVE")).setInt32(6);
            // The values cycle through "1" to "20"; for example i = 23 gives "4".
            q.param(QStringLiteral("HABILITACAO")).setString(QString::number(1 + i % 20));
            q.param(QStringLiteral("QTDE")).setDouble(1);
            q.execute();
        }
    }
}

// Generating the plant itself (under a minute is the target); one run.
void BM_GenerateDemo30x4000(benchmark::State &state)
{
    for (auto _ : state) {
        // A new folder each iteration is removed at the iteration's end, so runs never share a
        // file.
        QTemporaryDir dir;
        hostdb::DemoOptions options;
        options.animalsPerDay = 4000;
        options.days = 30;
        options.firstDate = kFirstDay;
        hostdb::createDemoDatabase(dir.filePath(QStringLiteral("g.db")), options,
            { QStringLiteral("BENCH"), QStringLiteral("x"), QStringLiteral("y") });
    }
}

} // namespace

BENCHMARK(BM_ReportStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnomalyStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallyInserts10000)->Unit(benchmark::kMillisecond);
// One iteration only, because one generation is the measured unit.
BENCHMARK(BM_GenerateDemo30x4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// BENCHMARK_MAIN supplies main, which parses flags and runs all five registrations.
BENCHMARK_MAIN();
