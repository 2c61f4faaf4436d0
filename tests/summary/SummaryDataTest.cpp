// The pH summary's figures read from small hand-made plants and from demo
// days, held against the map's own totals block and legend.
#include "LayoutFixture.h"

#include "data/DatabaseRoutines.h"
#include "platform/db/Query.h"
#include "platform/hostdb/DemoData.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"
#include "report/summary/SummaryData.h"

#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <tuple>

using namespace layouttest;
using report::summary::loadSummary;
using report::summary::SummaryData;
using report::summary::SummaryRequest;

namespace {

using TotalRow = std::tuple<QString, QString, int64_t>; // caption, status, halves

SummaryRequest requestFor(const QDate &from, const QDate &to, const RunFilters &filters = {}, int situacao = 2)
{
    SummaryRequest r;
    r.idLinhaProducao = 1;
    r.from = from;
    r.to = to;
    r.situacao = situacao;
    // The chamber, lot and age lists are appended one element at a time; the destinations are
    // assigned whole.
    for (const int v : filters.camaras)
        r.camaras << v;
    for (const int v : filters.lotes)
        r.lotes << v;
    r.destinos = filters.destinos;
    for (const int v : filters.idades)
        r.idades << v;
    return r;
}

// The totals block of the map, run the map's way for one day.
std::vector<TotalRow> mapTotals(report::MapaReport &mapa, report::MapaState &state, const RunFilters &filters)
{
    // The map run must happen first: Q_Total is read only after runReport has filled it for the
    // state and filters.
    runReport(mapa, state, filters);
    platform::db::Query &q = mapa.Q_Total();
    std::vector<TotalRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.emplace_back(q.fieldByName(QStringLiteral("SITUACAO")).asString(),
            q.fieldByName(QStringLiteral("STATUS")).asString(), q.fieldByName(QStringLiteral("QUANTIDADE")).asInteger());
    // Both helpers sort their rows, so the comparison ignores the order each side produces them
    // in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Puts the summary's statuses into the same (caption, status, halves) tuples as mapTotals, so the
// two vectors compare directly.
std::vector<TotalRow> summaryTotals(const SummaryData &s)
{
    std::vector<TotalRow> rows;
    for (const auto &named : s.statuses)
        rows.emplace_back(named.situacao, named.code, named.count);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The map's legend after a production: reason code and count.
std::map<QString, int64_t> mapLegend(report::MapaReport &mapa, report::MapaState &state, const RunFilters &filters)
{
    runReport(mapa, state, filters);
    // The legend query is read after produce(), so the production step comes before reading
    // qLegendaAnomalias.
    mapa.ppRelatorio().produce();
    platform::db::Query &q = mapa.qLegendaAnomalias();
    std::map<QString, int64_t> legend;
    for (q.first(); !q.eof(); q.next())
        legend[q.fieldByName(QStringLiteral("CODIGO")).asString()] = q.fieldByName(QStringLiteral("QTDE")).asInteger();
    return legend;
}

// Gives the summary's reasons the same code-to-count shape as mapLegend.
std::map<QString, int64_t> summaryLegend(const SummaryData &s)
{
    std::map<QString, int64_t> legend;
    for (const auto &reason : s.reasons)
        legend[reason.code] = reason.count;
    return legend;
}

// Returns the non-conforming count of the row with this label and writes its halves through the
// optional pointer. A missing label records a non-fatal failure and returns -1, so the remaining
// checks still run.
int64_t nonConformingOf(const report::summary::Breakdown &b, const QString &label, int64_t *halves = nullptr)
{
    for (const auto &row : b.rows) {
        if (row.label == label) {
            if (halves)
                *halves = row.nonConforming.total;
            return row.nonConforming.count;
        }
    }
    ADD_FAILURE() << "no row " << label.toStdString() << " in " << b.title.toStdString();
    return -1;
}

class SummaryTest : public MapaTest
{
protected:
    // Three animals: the first of lot 1 (UE) and age 1 with anomalies, the
    // second of lot 2 (MI) and age 2, a female rejected on side B, the third
    // of lot 1 and age 2, side A only, sex unknown, in a second chamber.
    void plantThree()
    {
        // a1 keeps the fixture's defaults (lot, age, sequence, both sides). Side B's code 999
        // shows up in no reason row later; only 5 and 3 do.
        Animal a1;
        a1.id = 100;
        a1.anomaliasA = QStringList { QStringLiteral("3"), QStringLiteral("5") };
        a1.anomaliasB = QStringList { QStringLiteral("5"), QStringLiteral("999") };
        // a2 lies on lot 11 in this plant, which the breakdowns later label Lote 02.
        plant.addAnimal(a1);
        Animal a2;
        a2.id = 101;
        a2.sequencia = 2;
        a2.lote = 11;
        a2.idade = 2;
        a2.resultado = QStringLiteral("NC");
        plant.addAnimal(a2);
        Animal a3;
        a3.id = 102;
        a3.sequencia = 3;
        a3.idade = 2;
        // a3 has side A only, so the plant holds five halves in all: two each for a1 and a2, one
        // for a3.
        a3.sideB = false;
        plant.addAnimal(a3);
        plant.exec(QStringLiteral(
            "UPDATE NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET VALOR_PH = 6.31, RESULTADO_CLASSIFICACAO = 'NC' "
            "  WHERE ID_REGISTRO_ABATE = 101 AND BANDA = 2;"
            "UPDATE NEXOR_PEC__REGISTRO_ABATE SET SEXO = 'F' WHERE ID_REGISTRO_ABATE = 101;"
            "UPDATE NEXOR_PEC__REGISTRO_ABATE SET SEXO = NULL WHERE ID_REGISTRO_ABATE = 102;"
            "INSERT INTO NEXOR_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO, TIPO_CAMARA) "
            "  VALUES (2, 102, 'Câmara 02', 1, 'C');"
            "INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, "
            "  ID_LINHA_PRODUCAO, DATA_ABATE) VALUES (1002, 2, 1, '2024-03-05 00:00:00');"
            "UPDATE NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET ID_HISTORICO_ABERTURA_CAMARA = 1002 "
            "  WHERE ID_REGISTRO_ABATE = 102;"));
    }

    // mapa() has to come first, because it opens the module on the plant and loadSummary reads
    // from that module.
    SummaryData load(const SummaryRequest &request)
    {
        mapa(); // opens the module on the plant
        return loadSummary(request);
    }
};

// The range lies after the planted day, so it holds no readings. The days list still carries one
// entry per calendar day, each with zero halves and NaN limits.
TEST_F(SummaryTest, EmptyRangeKeepsItsDaysAndHasNoFigures)
{
    plantThree();
    const SummaryData s = load(requestFor(kDay.addDays(1), kDay.addDays(3)));
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.halves, 0);
    EXPECT_EQ(s.animals, 0);
    EXPECT_TRUE(std::isnan(s.mean));
    EXPECT_TRUE(std::isnan(s.median));
    EXPECT_TRUE(s.histogram.empty());
    EXPECT_TRUE(s.statuses.isEmpty());
    EXPECT_TRUE(s.reasons.isEmpty());
    EXPECT_TRUE(s.byLot.rows.isEmpty());
    EXPECT_EQ(s.lineDescription, QStringLiteral("Abate Bovinos"));
    ASSERT_EQ(s.days.size(), 3u);
    for (const auto &day : s.days) {
        EXPECT_EQ(day.nonConforming.total, 0);
        EXPECT_TRUE(std::isnan(day.upperLimit));
        EXPECT_FALSE(day.outOfControl);
    }
    EXPECT_EQ(s.days.front().day, kDay.addDays(1));
    EXPECT_EQ(s.days.back().day, kDay.addDays(3));
}

// The expected 5.6 and EX come from the fixture's defaults for a planted half, since the test sets
// neither.
TEST_F(SummaryTest, OneReadingIsEveryFigure)
{
    Animal a;
    a.id = 100;
    a.sideB = false;
    plant.addAnimal(a);
    const SummaryData s = load(requestFor(kDay, kDay));
    EXPECT_EQ(s.readings, 1);
    EXPECT_EQ(s.halves, 1);
    EXPECT_EQ(s.animals, 1);
    for (const double v : { s.mean, s.median, s.p10, s.p90 })
        EXPECT_DOUBLE_EQ(v, 5.6);
    ASSERT_EQ(s.histogram.size(), 1u);
    EXPECT_DOUBLE_EQ(s.histogram[0].from, 5.6);
    EXPECT_DOUBLE_EQ(s.histogram[0].to, 5.7);
    EXPECT_EQ(s.histogram[0].conforming, 1);
    EXPECT_EQ(s.histogram[0].nonConforming, 0);
    ASSERT_EQ(s.readingResults.size(), 1);
    EXPECT_EQ(s.readingResults[0].code, QStringLiteral("EX"));
    EXPECT_DOUBLE_EQ(s.readingResults[0].share, 1.0);
    ASSERT_EQ(s.days.size(), 1u);
    EXPECT_EQ(s.days[0].nonConforming.total, 1);
    EXPECT_EQ(s.days[0].upperLimit, 0.0); // no non-conforming half: both limits 0
    EXPECT_FALSE(s.days[0].outOfControl);
}

// The range covers the day before and after kDay, which have no halves. The centre is the whole
// range's 1 of 5 = 0.2, while the empty days' limits are NaN because their n is 0.
TEST_F(SummaryTest, DayWithoutReadingsInsideTheRangeIsKept)
{
    plantThree();
    const SummaryData s = load(requestFor(kDay.addDays(-1), kDay.addDays(1)));
    ASSERT_EQ(s.days.size(), 3u);
    EXPECT_EQ(s.days[0].nonConforming.total, 0);
    EXPECT_EQ(s.days[1].nonConforming.total, 5);
    EXPECT_EQ(s.days[1].nonConforming.count, 1);
    EXPECT_EQ(s.days[2].nonConforming.total, 0);
    for (const auto &day : s.days)
        EXPECT_DOUBLE_EQ(day.centre, 0.2); // the range's 1 of 5, also on the empty days
    EXPECT_TRUE(std::isnan(s.days[0].lowerLimit));
    EXPECT_TRUE(std::isnan(s.days[2].upperLimit));
    EXPECT_FALSE(s.days[0].outOfControl);
    // The reasons are counted on their day: side A's 3 and 5, side B's 5.
    ASSERT_EQ(s.reasons.size(), 2);
    EXPECT_EQ(s.reasons[0].code, QStringLiteral("5"));
    EXPECT_EQ(s.reasons[0].description, QStringLiteral("Hematoma"));
    // daily holds one count per day of the range, with index 0 at the range's first day.
    EXPECT_EQ(s.reasons[0].daily, (std::vector<int64_t> { 0, 2, 0 }));
    EXPECT_EQ(s.reasons[1].code, QStringLiteral("3"));
    EXPECT_EQ(s.reasons[1].count, 1);
}

// addAnimal already gives animal 100 a reading per side in opening 1000. With the two inserted
// rows, side A has 5.6 and 6.2 and side B has 5.6 twice, which is merged, so there are 3 readings
// over 2 halves.
TEST_F(SummaryTest, HalfReadInTwoOpeningsIsOneHalfAndTwoTotalsRows)
{
    Animal a;
    a.id = 100;
    plant.addAnimal(a);
    // Side A again in an afternoon opening, now rejected; side B twice in the
    // same opening with the same value, which the totals' rule merges.
    plant.exec(QStringLiteral(
        "INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, "
        "  ID_LINHA_PRODUCAO, DATA_ABATE) VALUES (1001, 1, 1, '2024-03-05 00:00:00');"
        "INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, "
        "  ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) VALUES "
        "  (90001, 1001, 100, 1, 6.2, 'NC'), (90002, 1000, 100, 2, 5.6, 'EX');"));
    const SummaryData s = load(requestFor(kDay, kDay));
    EXPECT_EQ(s.readings, 3);
    EXPECT_EQ(s.halves, 2);
    EXPECT_EQ(s.animals, 1);
    // A half is non-conforming if any of its readings is, even when another reading of it
    // conforms.
    EXPECT_EQ(s.nonConforming.count, 1); // side A: one of its readings is rejected
    EXPECT_EQ(s.statusTotal, 3);
    EXPECT_EQ(summaryTotals(s), mapTotals(mapa(), state, {}));
    // Sorted readings 5.6, 5.6, 6.2 at p = 0.9 give h = 2 * 0.9 = 1.8, so 5.6 + 0.8 * 0.6 = 6.08.
    EXPECT_DOUBLE_EQ(s.p90, 5.6 + 0.8 * (6.2 - 5.6)); // rank 1.8 of 5.6, 5.6, 6.2
}

// RunFilters lists chambers, lots, destinations and ages in that order. The halves per case follow
// the plant: everything gives 5, lot 2 gives a2's 2, and age 2 gives a2's 2 plus a3's 1.
TEST_F(SummaryTest, FiltersAndSituationAreTheMapsAndItsTotalsAgree)
{
    plantThree();
    const struct
    {
        RunFilters filters;
        int situacao;
        int64_t halves;
        const char *why;
    } cases[] = {
        { {}, 2, 5, "everything" },
        { { {}, { 2 }, {}, {} }, 2, 2, "lot 2" },
        { { { 102 }, {}, {}, {} }, 2, 1, "second chamber" },
        { { {}, {}, { QStringLiteral("MI") }, {} }, 2, 2, "destination of lot 2" },
        { { {}, {}, {}, { 2 } }, 2, 3, "age 2" },
        { { {}, { 1 }, {}, { 2 } }, 2, 1, "lot 1 and age 2" },
        { {}, 0, 3, "conforming animals" },
        { {}, 1, 2, "non-conforming animals" },
        { { {}, { 2 }, {}, {} }, 0, 0, "lot 2 has no conforming animal" },
    };
    // The module is opened once. state.situacao is set per case before mapTotals, because the map
    // reads the situation from state while the summary reads it from the request.
    mapa();
    for (const auto &c : cases) {
        state.situacao = c.situacao;
        const SummaryData s = loadSummary(requestFor(kDay, kDay, c.filters, c.situacao));
        EXPECT_EQ(s.halves, c.halves) << c.why;
        // The lists stand as the map's run writes them.
        EXPECT_EQ(clausulaRows(4).size(), size_t(c.filters.lotes.size())) << c.why;
        EXPECT_EQ(clausulaRows(2).size(), size_t(c.filters.camaras.size())) << c.why;
        EXPECT_EQ(clausulaRows(3).size(), size_t(c.filters.destinos.size())) << c.why;
        EXPECT_EQ(summaryTotals(s), mapTotals(mapa(), state, c.filters)) << c.why;
    }
}

// Each breakdown row counts halves, not animals. Rows sort by non-conforming share, with ties
// going to the row with more halves.
TEST_F(SummaryTest, BreakdownsCountHalvesAndSortByShare)
{
    plantThree();
    const SummaryData s = load(requestFor(kDay, kDay));
    ASSERT_EQ(s.bySex.rows.size(), 3);
    EXPECT_EQ(s.bySex.title, QStringLiteral("Sexo"));
    // Fêmea 1 of 2, then the two without non-conforming halves, more halves first.
    EXPECT_EQ(s.bySex.rows[0].label, QStringLiteral("Fêmea"));
    EXPECT_EQ(s.bySex.rows[0].nonConforming.count, 1);
    EXPECT_EQ(s.bySex.rows[0].nonConforming.total, 2);
    // 0.094531 is the Wilson lower bound for 1 of 2.
    EXPECT_NEAR(s.bySex.rows[0].nonConforming.low, 0.094531, 1e-6);
    EXPECT_EQ(s.bySex.rows[1].label, QStringLiteral("Macho"));
    EXPECT_EQ(s.bySex.rows[2].label, QStringLiteral("Não informado"));

    // halves is overwritten by each nonConformingOf call before it is checked.
    int64_t halves = 0;
    EXPECT_EQ(nonConformingOf(s.byChamber, QStringLiteral("Câmara 02"), &halves), 0);
    EXPECT_EQ(halves, 1);
    EXPECT_EQ(nonConformingOf(s.byLot, QStringLiteral("Lote 02"), &halves), 1);
    EXPECT_EQ(halves, 2);
    // Lote 01 holds a1's two halves and a3's one, none rejected.
    EXPECT_EQ(nonConformingOf(s.byLot, QStringLiteral("Lote 01"), &halves), 0);
    EXPECT_EQ(halves, 3);
    EXPECT_EQ(nonConformingOf(s.byAge, QStringLiteral("Até 2 dentes"), &halves), 1);
    EXPECT_EQ(halves, 3);
    // Side A's finish is the animal's first quality, side B's its second.
    EXPECT_EQ(nonConformingOf(s.byFinish, QStringLiteral("2 - Escassa"), &halves), 1);
    EXPECT_EQ(halves, 2);
    EXPECT_EQ(nonConformingOf(s.byDestination, QStringLiteral("MI - Mercado Interno"), &halves), 1);
    EXPECT_EQ(halves, 2);

    EXPECT_EQ(s.readings, 5);
    // Eight bins from 5.6 up to the bin of the 6.31 reading. The first holds the four conforming
    // readings; the last holds the rejected 6.31.
    ASSERT_EQ(s.histogram.size(), 8u); // 5.6 to 6.3
    EXPECT_EQ(s.histogram.front().conforming, 4);
    EXPECT_EQ(s.histogram.back().nonConforming, 1);
}

// The progress callback receives (done, total) and returns whether to continue. done never
// decreases and ends equal to total.
TEST_F(SummaryTest, CancelledLoadIsEmptyAndProgressRunsToTheEnd)
{
    plantThree();
    mapa();
    std::vector<std::pair<int, int>> seen;
    const SummaryData full = loadSummary(requestFor(kDay, kDay), [&](int done, int total) {
        seen.emplace_back(done, total);
        return true;
    });
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back().first, seen.back().second);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1].first, seen[i].first);
    EXPECT_EQ(full.halves, 5);

    bool cancelled = false;
    int calls = 0;
    // Returning false on the third call stops the load: the cancelled flag is set and the result
    // is wholly empty. Unlike an empty range, even its days list is empty.
    const SummaryData stopped = loadSummary(
        requestFor(kDay, kDay),
        [&](int, int) {
            ++calls;
            return calls < 3;
        },
        &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(stopped.empty());
    EXPECT_TRUE(stopped.days.empty());
}

// A range ending before it starts throws ReportError with this message, and so does an invalid
// start date.
TEST_F(SummaryTest, RangeBackwardsIsAClearError)
{
    mapa();
    try {
        loadSummary(requestFor(kDay, kDay.addDays(-1)));
        FAIL() << "a range that ends before it starts was read";
    } catch (const platform::reporting::ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A data inicial deve ser anterior ou igual à data final."));
    }
    EXPECT_THROW(loadSummary(requestFor(QDate(), kDay)), platform::reporting::ReportError);
}

// ---- demo days ---------------------------------------------------------------

const QDate kDemoFirst(2024, 3, 4);
constexpr int kDemoDays = 4;

class DemoSummaryTest : public ::testing::Test
{
protected:
    // The demo database is built once per suite in a temporary directory shared by all its tests;
    // deleting the directory in TearDownTestSuite removes the file.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = s_dir->filePath(QStringLiteral("demo.db"));
        platform::hostdb::DemoOptions options;
        options.animalsPerDay = 150;
        options.days = kDemoDays;
        options.firstDate = kDemoFirst;
        platform::hostdb::createDemoDatabase(s_path, options,
            { QStringLiteral("tester"), QStringLiteral("s3cret-Pass"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012") });
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        session = std::make_unique<ModuleSession>(s_path);
        state.idLinhaProducao = 1;
        state.situacao = 2;
        report = std::make_unique<report::MapaReport>(state);
    }
    // The report is released before the session, the reverse of their creation.
    void TearDown() override
    {
        report.reset();
        session.reset();
    }

    static QTemporaryDir *s_dir;
    static QString s_path;
    std::unique_ptr<ModuleSession> session;
    report::MapaState state;
    std::unique_ptr<report::MapaReport> report;
};
QTemporaryDir *DemoSummaryTest::s_dir = nullptr;
QString DemoSummaryTest::s_path;

// Checks every demo day against four filter sets and situations 2 and 1, with the day itself fed
// to the map through state.dataAbate.
TEST_F(DemoSummaryTest, EachDaysStatusesAreTheMapsTotalsBlock)
{
    const RunFilters filterSets[] = {
        {},
        { { 101, 104 }, {}, {}, {} },
        { {}, { 1, 2, 3 }, {}, {} },
        { {}, {}, { QStringLiteral("UE"), QStringLiteral("MI") }, { 1, 2, 3 } },
    };
    for (int d = 0; d < kDemoDays; ++d) {
        const QDate day = kDemoFirst.addDays(d);
        state.dataAbate = day;
        for (const RunFilters &filters : filterSets) {
            for (const int situacao : { 2, 1 }) {
                state.situacao = situacao;
                const SummaryData s = loadSummary(requestFor(day, day, filters, situacao));
                const auto totals = mapTotals(*report, state, filters);
                EXPECT_EQ(summaryTotals(s), totals) << day.toString().toStdString() << " situacao " << situacao;
                // QTDE_TOTAL is read from the query that mapTotals has just run for the same day,
                // filters and situation.
                EXPECT_EQ(s.statusTotal, report->Q_Total().fieldByName(QStringLiteral("QTDE_TOTAL")).asInteger());
                // Re-read halves (planted every day) make the totals exceed the halves.
                if (filters.camaras.isEmpty() && filters.lotes.isEmpty() && filters.destinos.isEmpty() && situacao == 2) {
                    EXPECT_GT(s.statusTotal, s.halves);
                }
            }
        }
    }
}

// Only the first two demo days are checked. The non-empty check keeps the comparison from passing
// on two empty legends.
TEST_F(DemoSummaryTest, ReasonsAreTheMapsLegend)
{
    for (int d = 0; d < 2; ++d) {
        const QDate day = kDemoFirst.addDays(d);
        state.dataAbate = day;
        const SummaryData s = loadSummary(requestFor(day, day));
        const auto legend = mapLegend(*report, state, {});
        ASSERT_FALSE(legend.empty());
        EXPECT_EQ(summaryLegend(s), legend) << day.toString().toStdString();
    }
}

// Loading the whole range must give the sum of loading each day alone: readings, halves,
// non-conforming halves, per-day p-chart counts and each reason's daily count.
TEST_F(DemoSummaryTest, RangeIsTheSumOfItsDays)
{
    const SummaryData range = loadSummary(requestFor(kDemoFirst, kDemoFirst.addDays(kDemoDays - 1)));
    ASSERT_EQ(range.days.size(), size_t(kDemoDays));
    int64_t readings = 0, halves = 0, nonConforming = 0;
    std::map<QString, int64_t> reasons;
    for (int d = 0; d < kDemoDays; ++d) {
        const QDate day = kDemoFirst.addDays(d);
        const SummaryData s = loadSummary(requestFor(day, day));
        readings += s.readings;
        halves += s.halves;
        nonConforming += s.nonConforming.count;
        EXPECT_EQ(range.days[size_t(d)].nonConforming.total, s.halves);
        EXPECT_EQ(range.days[size_t(d)].nonConforming.count, s.nonConforming.count);
        for (const auto &r : s.reasons) {
            reasons[r.code] += r.count;
            for (const auto &rr : range.reasons) {
                if (rr.code == r.code) {
                    // The range's daily vector for a reason, indexed by day offset, must match
                    // that day's own count.
                    EXPECT_EQ(rr.daily[size_t(d)], r.count);
                }
            }
        }
    }
    EXPECT_EQ(range.readings, readings);
    EXPECT_EQ(range.halves, halves);
    EXPECT_EQ(range.nonConforming.count, nonConforming);
    EXPECT_EQ(summaryLegend(range), reasons);
    // The demo's readings have the shape a quality team sees: most halves
    // between 5.5 and 5.8, a tail above 6.0.
    EXPECT_GT(range.median, 5.5);
    EXPECT_LT(range.median, 5.8);
    int64_t inside = 0, tail = 0, total = 0;
    for (const auto &bin : range.histogram) {
        total += bin.conforming + bin.nonConforming;
        // The 1e-9 slack lets bin edges computed in binary still compare as 5.5, 5.8 and 6.0.
        if (bin.from >= 5.5 - 1e-9 && bin.to <= 5.8 + 1e-9)
            inside += bin.conforming + bin.nonConforming;
        if (bin.from >= 6.0 - 1e-9)
            tail += bin.conforming + bin.nonConforming;
    }
    // Every reading falls into some histogram bin, so the bin counts add up to the readings.
    EXPECT_EQ(total, range.readings);
    EXPECT_GT(double(inside) / double(total), 0.6);
    EXPECT_GT(double(tail) / double(total), 0.04);
    EXPECT_LT(double(tail) / double(total), 0.25);
}

// A demo month: its planted bad days stand above the p-chart's limits, its
// good ones below, and the ordinary days mostly inside them.
TEST(DemoMonthSummary, PlantedDaysStandOutOfControl)
{
    // A separate 30-day database with 400 animals a day, built only for this test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("month.db"));
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = 400;
    options.days = 30;
    options.firstDate = QDate(2024, 3, 1);
    platform::hostdb::createDemoDatabase(path, options,
        { QStringLiteral("tester"), QStringLiteral("s3cret-Pass"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012") });
    ModuleSession session(path);
    const SummaryData s = loadSummary(requestFor(options.firstDate, options.firstDate.addDays(29)));
    ASSERT_EQ(s.days.size(), 30u);
    int above = 0, below = 0;
    for (const auto &day : s.days) {
        // Every day must have halves so that its limits are numbers; comparisons against NaN would
        // fail the checks below.
        ASSERT_GT(day.nonConforming.total, 0);
        EXPECT_LE(day.lowerLimit, day.centre);
        EXPECT_GE(day.upperLimit, day.centre);
        // Out-of-control days are split by which limit they cross.
        if (day.outOfControl && day.nonConforming.share > day.upperLimit)
            ++above;
        if (day.outOfControl && day.nonConforming.share < day.lowerLimit)
            ++below;
    }
    EXPECT_GE(above, 1);
    EXPECT_GE(below, 1);
    EXPECT_LE(above + below, 8);
    // Chamber 104 runs warm, 101 cold.
    int64_t halves = 0;
    // Each share divides a chamber's non-conforming count by its own halves, which the call writes
    // just before the division.
    const double warm = double(nonConformingOf(s.byChamber, QStringLiteral("Câmara Fria 04"), &halves)) / halves;
    const double cold = double(nonConformingOf(s.byChamber, QStringLiteral("Câmara Fria 01"), &halves)) / halves;
    EXPECT_GT(warm, 1.5 * cold);
}

} // namespace
