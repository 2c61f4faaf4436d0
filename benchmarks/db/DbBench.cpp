// Benchmarks of the database-access layer on both drivers: opening a query of
// 100,000 rows x 10 columns and reading every field, and inserting 10,000
// rows one auto-committed statement each through one reused query.
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "tests/db/TestSupport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace platform::db;

namespace {

// Must equal the 100000 bound of the recursive CTE in fill's script. BM_OpenAndReadEveryField
// skips with an error when recordCount differs from it.
constexpr int readRows = 100000;
constexpr int insertRows = 10000;

// Shared by every benchmark through fixture(). Because the static instance lives until exit, the
// temporary folder and its database outlast all runs.
struct Fixture
{
    QTemporaryDir dir;
    QString path;
};

// One database for the whole run, in write-ahead-log mode as a long-lived
// embedded database would be; the big table is filled once with SQLite itself.
bool fill(Fixture &fx)
{
    // The database file sits inside the temporary folder. The file is removed with the folder when
    // the Fixture is destroyed.
    fx.path = fx.dir.filePath(QStringLiteral("bench.db"));
    dbtest::createDatabaseFile(fx.path, true);
    sqlite3 *raw = nullptr;
    // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE does not create a missing file. That is why
    // the test helper makes the file first.
    sqlite3_open_v2(QFile::encodeName(fx.path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // sqlite3_close is the deleter, so the handle is closed on every return path, including the
    // early false return. Its int return is why the deleter type is int (*)(sqlite3 *).
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, &sqlite3_close);
    {
        // sqlite3_exec runs these statements in order, and INS is created empty for the insert
        // benchmark. As a worked row, I = 30 gives QTD 30, PESO 7.5, MEDIA about 4.2857 and day 1
        // + 30 % 28 = 3. It also gives LEITURA time 06:30:30 (30 % 24, 30 % 60, 30 % 60), SEQ 30
        // and LADO 'A'.
        const char *script = R"(
            CREATE TABLE BIG (ID NUMBER(10,0), QTD NUMBER(8,0), PESO NUMBER(10,2), MEDIA NUMBER,
                              LOTE VARCHAR2(30), DESCRICAO VARCHAR2(60), ABATE DATE, LEITURA DATE,
                              SEQ NUMBER(4,0), LADO CHAR(1));
            BEGIN;
            WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100000)
            INSERT INTO BIG SELECT I, I % 1000, I * 0.25, I / 7.0, 'LOTE ' || I, 'Meia carcaça número ' || I,
                   '2024-01-' || printf('%02d', 1 + I % 28) || ' 00:00:00',
                   '2024-01-' || printf('%02d', 1 + I % 28) || ' ' || printf('%02d:%02d:%02d', I % 24, I % 60, I % 60),
                   I % 9999, CASE I % 2 WHEN 0 THEN 'A' ELSE 'B' END FROM N;
            COMMIT;
            CREATE TABLE INS (ID NUMBER(10,0), LOTE VARCHAR2(30), PESO NUMBER(10,2), ABATE DATE);
        )";
        char *error = nullptr;
        // On failure SQLite allocates the message, and only sqlite3_free may release it. Returning
        // false makes fixture() throw.
        if (sqlite3_exec(db.get(), script, nullptr, nullptr, &error) != SQLITE_OK) {
            fprintf(stderr, "fixture: %s\n", error);
            sqlite3_free(error);
            return false;
        }
    }
    return true;
}

Fixture &fixture()
{
    // Function-local statics make fill run once, on the first call. A failed fill is remembered,
    // so every later call throws DbError too and each benchmark is skipped by its own catch.
    static Fixture f;
    static const bool filled = fill(f);
    if (!filled)
        throw DbError(QStringLiteral("the benchmark database could not be filled"));
    return f;
}

std::unique_ptr<Connection> connect(const char *driver)
{
    // Both drivers open the same file. Only the odbc one also needs the registered driver name and
    // the keyword that carries the file path.
    auto c = std::make_unique<Connection>(QString::fromLatin1(driver));
    c->setDatabase(fixture().path);
    if (QLatin1String(driver) == QLatin1String("odbc")) {
        c->setOdbcDriver(dbtest::odbcDriverName());
        c->setOdbcDatabaseKeyword(QStringLiteral("Database"));
    }
    c->setMapRules(oracleMapRules());
    // Errors raised here as DbError reach the calling benchmark's catch, which turns them into
    // SkipWithError.
    c->open();
    return c;
}

void BM_OpenAndReadEveryField(benchmark::State &state, const char *driver)
{
    try {
        auto c = connect(driver);
        // One Query is reused. Its text is set once, while opening and closing happen in every
        // timed iteration.
        Query q(*c);
        q.setSql(QStringLiteral("SELECT * FROM BIG"));
        for (auto _ : state) {
            q.open();
            double sum = 0;
            qsizetype chars = 0;
            for (q.first(); !q.eof(); q.next()) {
                for (int i = 0; i < q.fieldCount(); ++i) {
                    const Field &f = q.field(i);
                    // Strings are counted by length, and timestamps and every other type are
                    // summed as numbers. This way each of the ten fields goes through a converter.
                    switch (f.dataType()) {
                    case DataType::String:
                        chars += f.asString().size();
                        break;
                    case DataType::DateTimeStamp:
                        sum += f.asDateTime();
                        break;
                    default:
                        sum += f.asFloat();
                    }
                }
            }
            // Keeps sum and chars observable so the compiler cannot drop the field reads.
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(chars);
            if (q.recordCount() != readRows)
                state.SkipWithError("wrong row count");
            // Closing lets the next iteration's open() run the query again instead of reusing the
            // open result.
            q.close();
        }
        // 10 is the column count of BIG, so one iteration counts 1,000,000 fields.
        state.SetItemsProcessed(state.iterations() * readRows * 10);
        state.counters["rows"] = readRows;
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}

void BM_InsertWithReusedStatement(benchmark::State &state, const char *driver)
{
    try {
        auto c = connect(driver);
        Query clear(*c);
        clear.setSql(QStringLiteral("DELETE FROM INS"));
        Query ins(*c);
        ins.addLine(QStringLiteral("INSERT INTO INS (ID, LOTE, PESO, ABATE)"));
        ins.addLine(QStringLiteral(" VALUES (:ID, :LOTE, :PESO, :ABATE)"));
        // References are taken once and refilled per row. This measures only value binding and
        // execution, not parameter lookup.
        Param &id = ins.param(QStringLiteral("ID"));
        Param &lote = ins.param(QStringLiteral("LOTE"));
        Param &peso = ins.param(QStringLiteral("PESO"));
        Param &abate = ins.param(QStringLiteral("ABATE"));
        for (auto _ : state) {
            // The DELETE is untimed. Each iteration still starts from an empty INS, so the table
            // never grows across iterations.
            state.PauseTiming();
            clear.execute();
            state.ResumeTiming();
            for (int i = 0; i < insertRows; ++i) {
                id.setInt32(i);
                lote.setString(QStringLiteral("LOTE %1").arg(i));
                peso.setDouble(i * 0.5);
                // The value grows by 1/1440 per row, so row 1,440 gets 45001.0.
                abate.setDateTime(45000.0 + i / 1440.0);
                ins.execute();
            }
        }
        state.SetItemsProcessed(state.iterations() * insertRows);
    } catch (const DbError &e) {
        state.SkipWithError(e.what());
    }
}

// BENCHMARK_CAPTURE registers the function under a name suffixed with the second argument and
// passes the string as driver.
BENCHMARK_CAPTURE(BM_OpenAndReadEveryField, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndReadEveryField, odbc, "odbc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InsertWithReusedStatement, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InsertWithReusedStatement, odbc, "odbc")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The SQLite ODBC driver is registered privately before any ODBC call.
    QTemporaryDir odbcFolder;
    // The folder is declared in main, so it stays alive until the benchmarks finish. Registration
    // comes before Initialize and every benchmark.
    dbtest::registerOdbcDriver(odbcFolder.path());
    benchmark::Initialize(&argc, argv);
    // Exits with status 1 on unknown flags before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
