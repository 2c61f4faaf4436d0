// Translation speed of the Oracle dialect (report statement cold and cached,
// a lookup search whose text changes each time) and the cost per row of the
// ORA_* functions against SQLite's own on 100,000 rows.
#include "platform/oracle/Library.h"
#include "platform/oracle/Translator.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using platform::oracle::Translator;

namespace {

QString reportStatement()
{
    // ORACLE_BENCH_SQL_DIR is a compile-time string literal. A missing file throws out of the
    // benchmark.
    QFile f(QStringLiteral(ORACLE_BENCH_SQL_DIR "/relatorio.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("relatorio.sql not found");
    return QString::fromUtf8(f.readAll());
}

void TranslateReportUncached(benchmark::State &state)
{
    const QString sql = reportStatement();
    for (auto _ : state)
        benchmark::DoNotOptimize(Translator::translateText(sql));
    // QString stores UTF-16, so two bytes per character are counted.
    state.SetBytesProcessed(state.iterations() * sql.size() * 2);
}
BENCHMARK(TranslateReportUncached)->Unit(benchmark::kMicrosecond);

void TranslateReportCached(benchmark::State &state)
{
    const QString sql = reportStatement();
    Translator translator;
    // Translating once outside the loop fills this translator's cache. The timed calls repeat the
    // same text.
    translator.translate(sql);
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translate(sql));
}
BENCHMARK(TranslateReportCached)->Unit(benchmark::kMicrosecond);

// Every search in a lookup dialog is a new text: a cache miss each time.
void TranslateLookupSearch(benchmark::State &state)
{
    // ++word makes each text differ. Word 3 gives LIKE '%%3%' because arg replaces only %1.
    Translator translator(64);
    int word = 0;
    for (auto _ : state) {
        const QString sql = QStringLiteral(
            "SELECT T.*  FROM (\nselect 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo "
            "from nexor_pec.destino_abate d where d.tipo_destino = 'P' order by prioridade\n) T \n"
            "/* Clausula WHERE */\nWHERE Upper(\"Destino\") LIKE '%%%1%' \n/* Clausula ORDER BY */\nAND ATIVO = 1")
                                .arg(++word);
        benchmark::DoNotOptimize(translator.translate(sql));
    }
}
BENCHMARK(TranslateLookupSearch)->Unit(benchmark::kMicrosecond);

struct Db
{
    Db()
    {
        // Every benchmark gets its own in-memory database with the Oracle functions installed and
        // its own Session.
        sqlite3_open(":memory:", &db);
        platform::oracle::install(db, std::make_shared<platform::oracle::Session>());
        // V cycles through 0.00 to 6.99; I = 1234 gives 534 / 100.0 = 5.34.
        sqlite3_exec(db,
            "CREATE TABLE T (N NUMBER(6), V NUMBER(4,2), S VARCHAR2(20));"
            "WITH RECURSIVE C(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM C WHERE I < 100000) "
            "INSERT INTO T SELECT I, (I % 700) / 100.0, 'animal ' || I FROM C;",
            nullptr, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    // Preparation, stepping through every row and finalising all fall inside the timing. Only
    // column 0 is read, which is the single concatenated result.
    void scan(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3 *db = nullptr;
};

// The report's per-row text work, through the library and natively.
void RowsOracleFunctions(benchmark::State &state)
{
    Db db;
    // Translated once, outside the loop, so iterations measure only execution with the installed
    // functions.
    const QString sql = Translator::translateText(QStringLiteral(
        "SELECT TO_CHAR(N, '0000') || '-' || SUBSTR(S, 0, 40) || '-' || DECODE(MOD(N, 2), 1, 'A', 'B') || V FROM T"));
    for (auto _ : state)
        db.scan(sql);
    // 100000 is the CTE's row bound, so items are rows scanned.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(RowsOracleFunctions)->Unit(benchmark::kMillisecond);

void RowsNativeFunctions(benchmark::State &state)
{
    Db db;
    // The same text is built with SQLite's own functions. The 1 in substr stands for the Oracle
    // text's 0, because Oracle treats a start of 0 as 1.
    const QString sql = QStringLiteral("SELECT printf('%04d', N) || '-' || substr(S, 1, 40) || '-' || CASE N % 2 WHEN "
                                       "1 THEN 'A' ELSE 'B' END || V FROM T");
    for (auto _ : state)
        db.scan(sql);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(RowsNativeFunctions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
