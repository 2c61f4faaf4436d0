// The summary of the printed map: totals block, the anomaly tally and its
// legend, the signature block's place, the age filter's list kept apart from
// the tally, and which database failures end a production.
#include "LayoutFixture.h"

#include "platform/db/Error.h"
#include "platform/reporting/Report.h"

#include <sqlite3.h>

using namespace layouttest;

namespace {

using Rows = QList<QStringList>;
using Tally = std::vector<std::pair<QString, double>>;

// Where the blocks of the summary ended up on a page, from the items they
// print: each block closes with a blank label whose bottom is the block's end.
struct SummaryPlaces
{
    double totalsTop = -1, totalsEnd = -1;
    double legendTop = -1, legendEnd = -1;
    double signaturesTop = -1;
    bool legend = false;
};

SummaryPlaces placesOn(const Page &page)
{
    SummaryPlaces s;
    if (const DisplayItem *heading = textItem(page, QStringLiteral("Total de Meias Carcaças")))
        s.totalsTop = heading->box.top() - 8.20;
    if (const DisplayItem *heading = textItem(page, QStringLiteral("Motivo Desclassificações"))) {
        s.legend = true;
        s.legendTop = heading->box.top() - 1.85;
    }
    for (const DisplayItem *blank : textItems(page, QStringLiteral("    "))) {
        const double x = blank->box.left() - kMargin;
        if (std::abs(x - 1.85) < kEps && std::abs(blank->box.height() - 3.70) < kEps)
            s.totalsEnd = blank->box.bottom(); // L3
        else if (std::abs(x - 1.81) < kEps)
            s.legendEnd = blank->box.bottom(); // L2
    }
    if (const DisplayItem *caption = textItem(page, QStringLiteral("Inspetor de Qualidade")))
        s.signaturesTop = caption->box.top() - 14.32;
    return s;
}

// The legend's printed rows: code, reason and count per line, then "Total" and the sum.
Rows legendRows(const Page &page)
{
    const SummaryPlaces s = placesOn(page);
    if (!s.legend)
        return {};
    return textRows(page, s.legendTop + 14.55, s.legendEnd);
}

class MapaSummaryTest : public MapaTest
{
protected:
    // The anomaly readings of the legend's edge case: "3,5" and "5" on one
    // animal's halves and no anomaly on the other animal's only half.
    void plantThreeReadings()
    {
        plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "3", "5" }, .anomaliasB = { "5" } });
        plant.addAnimal({ .id = 101, .sequencia = 2, .sideB = false });
    }

    // Runs a statement on the module's own connection, where the tally rows
    // live (a temporary table of its session).
    void onModuleConnection(const char *sql)
    {
        mapa();
        char *error = nullptr;
        const int rc = sqlite3_exec(session->nativeHandle(), sql, nullptr, nullptr, &error);
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
    }
};

TEST_F(MapaSummaryTest, LegendCountsEachReasonOfTheSplitCodes)
{
    plantThreeReadings();
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const Rows expected { { "3", "Contusão grau 3", "1" }, { "5", "Hematoma", "2" }, { "Total", "3" } };
    EXPECT_EQ(legendRows(doc->page(0)), expected);

    // One key-5 row per reading (the half's destination), the one without
    // anomaly included; one key-6 row per code occurrence.
    EXPECT_EQ(clausulaRows(5), (Tally { { "UE", 1 }, { "UE", 1 }, { "UE", 1 } }));
    EXPECT_EQ(clausulaRows(6), (Tally { { "3", 1 }, { "5", 1 }, { "5", 1 } }));
}

TEST_F(MapaSummaryTest, CodesThatNameNoReasonAreNeitherListedNorCounted)
{
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "5", "5", "99" }, .anomaliasB = { "7" } });
    const auto doc = runAndProduce();
    const Rows expected { { "5", "Hematoma", "2" }, { "7", "Fratura", "1" }, { "Total", "3" } };
    EXPECT_EQ(legendRows(doc->page(0)), expected);
    EXPECT_EQ(clausulaRows(6).size(), 4u);
}

TEST_F(MapaSummaryTest, AnEmptyItemWritesARowWithoutTextThatNoReasonMatches)
{
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "3,,5" }, .sideB = false });
    const auto doc = runAndProduce();
    EXPECT_EQ(clausulaRows(6), (Tally { { "", 1 }, { "3", 1 }, { "5", 1 } }));
    const Rows expected { { "3", "Contusão grau 3", "1" }, { "5", "Hematoma", "1" }, { "Total", "2" } };
    EXPECT_EQ(legendRows(doc->page(0)), expected);
}

TEST_F(MapaSummaryTest, TotalsBlockListsStatusesWithTheirCountAndSum)
{
    plant.addAnimal({ .id = 100, .sequencia = 1 }); // "UE, MI"
    plant.addAnimal({ .id = 101, .sequencia = 2, .destinosB = { 1 } }); // "UE"
    plant.addAnimal({ .id = 102, .sequencia = 3, .destinosB = { 1 } });
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);
    const SummaryPlaces s = placesOn(page);
    ASSERT_GT(s.totalsTop, 0);
    // Title 17.99, two lines of 3.44, closing up to its blank label (6.62 + 3.70).
    EXPECT_NEAR(s.totalsEnd - s.totalsTop, 17.99 + 2 * 3.44 + 10.32, kEps);
    Rows lines = textRows(page, s.totalsTop + 17.99, s.totalsTop + 17.99 + 2 * 3.44);
    std::sort(lines.begin(), lines.end()); // the statement gives no order
    EXPECT_EQ(lines, (Rows { { "UE", "4" }, { "UE, MI", "2" } }));
    EXPECT_EQ(textRows(page, s.totalsTop + 17.99 + 2 * 3.44, s.totalsEnd), (Rows { { "6" } }));
    EXPECT_EQ(textRows(page, s.totalsTop, s.totalsTop + 17.99),
        (Rows { { "Total de Meias Carcaças" }, { "Status", "Quantidade" } }));
}

TEST_F(MapaSummaryTest, WithoutAnomaliesTheLegendIsHiddenAndSignaturesFollowTheTotals)
{
    plant.addAnimals(3);
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const SummaryPlaces s = placesOn(doc->page(0));
    EXPECT_FALSE(s.legend);
    EXPECT_LT(s.legendEnd, 0) << "the legend's closing section was printed";
    ASSERT_GT(s.totalsEnd, 0);
    EXPECT_NEAR(s.signaturesTop, s.totalsEnd + 11.76, kEps);
    EXPECT_TRUE(clausulaRows(6).empty());
    EXPECT_EQ(clausulaRows(5).size(), 6u);

    // The three signature lines, 58.74 long, with their captions under them.
    const struct
    {
        double ruleLeft, captionLeft;
        const char *caption;
    } signatures[] = {
        { 2.80, 12.85, "Inspetor de Qualidade" },
        { 112.07, 122.13, "Supervisor de Qualidade" },
        { 206.19, 216.85, "Garantia de Qualidade" },
    };
    for (const auto &sig : signatures) {
        const auto rules = linesAt(doc->page(0), kMargin + sig.ruleLeft, 58.74);
        ASSERT_EQ(rules.size(), 1u) << sig.caption;
        EXPECT_NEAR(rules.front()->box.top(), s.signaturesTop + 13.12, kEps) << sig.caption;
        const DisplayItem *caption = textItem(doc->page(0), QString::fromUtf8(sig.caption));
        ASSERT_NE(caption, nullptr) << sig.caption;
        EXPECT_NEAR(caption->box.left(), kMargin + sig.captionLeft, kEps) << sig.caption;
        EXPECT_NEAR(caption->box.top(), s.signaturesTop + 14.32, kEps) << sig.caption;
        EXPECT_NEAR(caption->box.width(), 38.63, kEps) << sig.caption;
    }
}

// Statuses of the totals block: the legend keeps its distance to the block's
// end however many lines the block has.
class LegendPlaceTest : public MapaSummaryTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(LegendPlaceTest, LegendFollowsTotalsAndSignaturesFollowLegend)
{
    const QList<QList<int>> destinationSets { { 6 }, { 1 }, { 1, 6 } };
    const int statuses = GetParam();
    for (int i = 0; i < statuses; ++i)
        plant.addAnimal({ .id = 100 + i,
            .sequencia = i + 1,
            .anomaliasA = { "3" },
            .destinosA = destinationSets.at(i),
            .destinosB = destinationSets.at(i) });
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const SummaryPlaces s = placesOn(doc->page(0));
    ASSERT_TRUE(s.legend);
    EXPECT_NEAR(s.totalsEnd - s.totalsTop, 17.99 + statuses * 3.44 + 10.32, kEps);
    EXPECT_NEAR(s.legendTop, s.totalsEnd + 1.96, kEps);
    // Title 14.55, one reason line 4.76, closing up to its blank label (6.51 + 3.70).
    EXPECT_NEAR(s.legendEnd - s.legendTop, 14.55 + 4.76 + 10.21, kEps);
    EXPECT_NEAR(s.signaturesTop, s.legendEnd + 4.77, kEps);
}

INSTANTIATE_TEST_SUITE_P(StatusLines, LegendPlaceTest, ::testing::Values(1, 2, 3));

TEST_F(MapaSummaryTest, EveryProductionRebuildsTheTallyAndTheLegend)
{
    plantThreeReadings();
    runReport(mapa(), state);
    const Rows expected { { "3", "Contusão grau 3", "1" }, { "5", "Hematoma", "2" }, { "Total", "3" } };
    for (int production = 1; production <= 2; ++production) {
        const auto doc = mapa().ppRelatorio().produce();
        EXPECT_EQ(legendRows(doc->page(0)), expected) << "production " << production;
        EXPECT_EQ(clausulaRows(6).size(), 3u) << "production " << production;
        EXPECT_EQ(clausulaRows(5).size(), 3u) << "production " << production;
    }
}

// The age filter travels under key 6, where the tally goes too: every
// production's anomaly query must read the run's ages, not the tally that
// the previous production left there.
struct AgeCase
{
    const char *why;
    QList<int> idades;
    Rows legend;
    int readings;
};

void PrintTo(const AgeCase &c, std::ostream *os)
{
    *os << c.why;
}

class AgeFilterTest : public MapaSummaryTest, public ::testing::WithParamInterface<AgeCase>
{
};

TEST_P(AgeFilterTest, EveryProductionTalliesTheRunsAges)
{
    const AgeCase &c = GetParam();
    plant.addAnimal({ .id = 100, .sequencia = 1, .idade = 1, .anomaliasA = { "3", "5" }, .anomaliasB = { "5" } });
    plant.addAnimal({ .id = 101, .sequencia = 2, .idade = 2, .anomaliasA = { "3" }, .sideB = false });
    plant.addAnimal({ .id = 102, .sequencia = 3, .idade = 2, .anomaliasA = { "7" }, .sideB = false });
    runReport(mapa(), state, { .idades = c.idades });
    // Printing from the preview is a second production on the same run.
    for (int production = 1; production <= 2; ++production) {
        const auto doc = mapa().ppRelatorio().produce();
        EXPECT_EQ(legendRows(doc->page(0)), c.legend) << c.why << ", production " << production;
        EXPECT_EQ(int(clausulaRows(5).size()), c.readings) << c.why << ", production " << production;
        EXPECT_EQ(mapa().gridRows().size(), c.readings) << c.why << ", production " << production;
        // What stays under key 6 after a production is the tally.
        for (const auto &row : clausulaRows(6))
            EXPECT_FALSE(row.first.isEmpty()) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Ages, AgeFilterTest,
    ::testing::Values(
        AgeCase { "no age filter", {},
            { { "3", "Contusão grau 3", "2" }, { "5", "Hematoma", "2" }, { "7", "Fratura", "1" }, { "Total", "5" } },
            4 },
        AgeCase { "age 1", { 1 }, { { "3", "Contusão grau 3", "1" }, { "5", "Hematoma", "2" }, { "Total", "3" } }, 2 },
        // Age 1 is also the NUMERO of every tally row: only the run's list
        // tells age 2 from a previous tally.
        AgeCase { "age 2", { 2 }, { { "3", "Contusão grau 3", "1" }, { "7", "Fratura", "1" }, { "Total", "2" } }, 2 },
        AgeCase { "ages 2 and 1", { 2, 1 },
            { { "3", "Contusão grau 3", "2" }, { "5", "Hematoma", "2" }, { "7", "Fratura", "1" }, { "Total", "5" } },
            4 },
        AgeCase { "an age without animals", { 9 }, {}, 0 }));

TEST_F(MapaSummaryTest, AKey6RowThatFailsIsLeftOutAndTheTallyGoesOn)
{
    plantThreeReadings();
    onModuleConnection("CREATE TEMP TRIGGER refuse_code_5 BEFORE INSERT ON NEXOR__CLAUSULA_IN "
                       "WHEN NEW.CHAVE = 6 AND NEW.CARACTER = '5' BEGIN SELECT RAISE(ABORT, 'code refused'); END");
    const auto doc = runAndProduce();
    EXPECT_EQ(legendRows(doc->page(0)), (Rows { { "3", "Contusão grau 3", "1" }, { "Total", "1" } }));
    EXPECT_EQ(clausulaRows(5).size(), 3u);
}

TEST_F(MapaSummaryTest, AKey5RowThatFailsEndsTheProduction)
{
    plantThreeReadings();
    onModuleConnection("CREATE TEMP TRIGGER refuse_key_5 BEFORE INSERT ON NEXOR__CLAUSULA_IN "
                       "WHEN NEW.CHAVE = 5 BEGIN SELECT RAISE(ABORT, 'key 5 refused'); END");
    runReport(mapa(), state);
    try {
        mapa().ppRelatorio().produce();
        FAIL() << "the production went on";
    } catch (const platform::db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("key 5 refused"))) << e.message().toStdString();
    }
}

} // namespace
