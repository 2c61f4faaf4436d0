// The printed pH summary on hand-made figures, read from the engine's display
// lists: which pages a range makes, the header's texts, every chart with its
// bars where the layout puts it, nothing beyond the page margins, and the
// pages of an empty range and of a single day.
#include "SummaryFixtures.h"

#include "platform/reporting/Report.h"
#include "report/summary/SummaryReport.h"

#include <QDateTime>
#include <QRegularExpression>

namespace summarytest {
namespace {

    using report::summary::SummaryReport;

    // These are the fills the report is expected to use for non-conforming bars, conforming bars
    // and the out-of-control day mark. The tests find chart elements by these exact RGB values.
    const QRgb kNonConforming = qRgb(0xd6, 0x3a, 0x3a);
    const QRgb kConforming = qRgb(0x4e, 0x9a, 0x3f);
    const QRgb kMark = qRgb(0xc0, 0x00, 0x00);

    // The clock is pinned to 31/12/2026 08:30 so the printed issue time is known. The figures are
    // moved into the report, and produce() lays out every page anew.
    std::shared_ptr<platform::reporting::Document> produce(SummaryReport &summary, SummaryData figures)
    {
        summary.setClock([] { return QDateTime(QDate(2026, 12, 31), QTime(8, 30)); });
        summary.setData(std::move(figures));
        return summary.report().produce();
    }

    // The box of the breakdown chart in slot 0..2 of a breakdown page.
    QRectF groupBox(int slot)
    {
        // The printable width is 297 − 2·6.35 = 284.30 mm. After two 4 mm gaps, each of the three
        // charts is 92.1 mm wide. Slot 1 starts at 6.35 + 96.1 = 102.45 mm.
        const double width = (284.30 - 8.0) / 3.0;
        return { kMargin + slot * (width + 4.0), kBodyTop, width, 136.0 };
    }

    // Each of the five pages must carry its own part's title plus the same header: report name,
    // line, period, destinations, lots, page number and issue time.
    TEST(SummaryPages, MonthPrintsHeadBreakdownsDaysAndReasonsWithTheHeaderOnEveryPage)
    {
        SummaryReport summary;
        const auto doc = produce(summary, monthFigures());
        ASSERT_EQ(doc->pageCount(), 5);
        EXPECT_EQ(summary.plannedPages(), 5);
        const char *const parts[] = { "Distribuição do pH das leituras", "Lote: meias carcaças não conformes",
            "Sexo: meias carcaças não conformes",
            "Meias carcaças não conformes por dia (gráfico p, limites de 3 sigmas; dias fora dos limites em vermelho)",
            "Motivos de desclassificação no período" };
        for (int i = 0; i < doc->pageCount(); ++i) {
            const Page &page = doc->page(i);
            SCOPED_TRACE(i + 1);
            EXPECT_TRUE(hasText(page, QString::fromUtf8(parts[i])));
            EXPECT_TRUE(hasText(page, QStringLiteral("Resumo de pH")));
            EXPECT_TRUE(hasText(page, QStringLiteral("Abate Bovinos")));
            EXPECT_TRUE(hasText(page, QStringLiteral("01/12/2026 a 30/12/2026 (30 dias)")));
            EXPECT_TRUE(hasText(page, QStringLiteral("UE, MI")));
            EXPECT_TRUE(hasText(page, QStringLiteral("3, 7")));
            EXPECT_TRUE(hasText(page, QStringLiteral("Página %1").arg(i + 1)));
            EXPECT_TRUE(hasText(page, QStringLiteral("31/12/2026 08:30")));
        }
        // Chambers and ages were not filtered, the situation is "Todas".
        EXPECT_EQ(texts(doc->page(0)).count(QStringLiteral("<Todas>")), 2);
        EXPECT_TRUE(hasText(doc->page(0), QStringLiteral("Todas")));
    }

    // Numbers use Brazilian formatting: 4800 prints as "4.800", a mean of 5.6234 as "5,62", a
    // share of 0.875 as "87,5 %". "62,5 %" is the share of the "UE, MI" status.
    TEST(SummaryPages, HeadFiguresPrintWithDecimalCommaAndThousandsDot)
    {
        SummaryReport summary;
        const auto doc = produce(summary, monthFigures());
        const Page &head = doc->page(0);
        for (const char *text : { "4.800", "2.400", "1.200", "5,62", "5,60", "5,48", "5,91", "87,5 %", "12,5 %",
                 "Não conforme", "DESCLASSIFICADA", "62,5 %", "Meias carcaças não conformes", "300" })
            EXPECT_TRUE(hasText(head, QString::fromUtf8(text))) << text;
        // The statuses under the totals block's captions, each with its sum.
        EXPECT_TRUE(hasText(head, QStringLiteral("Número de Carcaças Aprovadas")));
        // 2.100 is 1500 + 600, the two statuses whose caption is the approved-carcasses one.
        EXPECT_TRUE(hasText(head, QStringLiteral("2.100")));
        EXPECT_TRUE(hasText(head, QStringLiteral("Número de Carcaças Reprovadas")));
    }

    // Four cases are checked: a full month, one day, an empty range, and a month with 200 lots and
    // a long line name that push the header's text. The printable area is 284.3 × 197.3 mm, with
    // 0.01 mm of slack on each side.
    TEST(SummaryPages, EveryItemOfEveryPageStaysInsideThePageMargins)
    {
        SummaryData longLists = monthFigures();
        for (int lot = 1; lot <= 200; ++lot)
            longLists.request.lotes << lot;
        longLists.lineDescription = QStringLiteral("Abate Bovinos e Bubalinos da Unidade de Campo Grande, turno da "
                                                   "manhã, segunda linha de evisceração");
        const SummaryData cases[] = { monthFigures(), oneDayFigures(), emptyFigures(), longLists };
        const QRectF printable(kMargin, kMargin, kPaperWidth - 2 * kMargin, kPaperHeight - 2 * kMargin);
        for (const SummaryData &figures : cases) {
            SummaryReport summary;
            const auto doc = produce(summary, figures);
            for (int i = 0; i < doc->pageCount(); ++i) {
                for (const DisplayItem &item : doc->page(i).items) {
                    // Lines have a zero width or height: their ends are what matters.
                    const QRectF box = item.box.normalized();
                    const QRectF room = printable.adjusted(-0.01, -0.01, 0.01, 0.01);
                    // QRectF::contains returns false for a rectangle with zero width or height.
                    // Lines therefore fall back to checking both of their ends.
                    const bool inside = room.contains(box)
                        || ((box.width() == 0 || box.height() == 0) && room.contains(box.topLeft())
                            && room.contains(box.bottomRight()));
                    EXPECT_TRUE(inside) << "page " << i + 1 << " item '" << item.text.toStdString() << "' at "
                                        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
                }
            }
        }
    }

    // Lots 1 to 200 do not fit in their header field. The printed text must start with the first
    // values and end by giving the full count. "200," must not appear, which shows the list does
    // not run to the end.
    TEST(SummaryPages, LongFilterListIsCutToItsRoomSayingHowManyValuesItHolds)
    {
        SummaryData figures = monthFigures();
        figures.request.lotes.clear();
        for (int lot = 1; lot <= 200; ++lot)
            figures.request.lotes << lot;
        SummaryReport summary;
        const auto doc = produce(summary, figures);
        const QStringList all = texts(doc->page(0));
        const auto it = std::find_if(
            all.begin(), all.end(), [](const QString &t) { return t.startsWith(QLatin1String("1, 2, 3")); });
        ASSERT_NE(it, all.end());
        EXPECT_TRUE(it->endsWith(QStringLiteral(", … (200 valores)"))) << it->toStdString();
        EXPECT_FALSE(it->contains(QStringLiteral("200,")));
    }

    // Expected bars per chart: lots 14 rows but 10 printed, chambers 3, ages 3, then sexes 2,
    // finishes 4, destinations 2. The fixture gives each group a non-zero count, so every row
    // draws a non-conforming bar.
    TEST(SummaryPages, BreakdownChartsPrintTheTopTenBarsWithCountAndShareAndNameTheRest)
    {
        const SummaryData figures = monthFigures();
        SummaryReport summary;
        const auto doc = produce(summary, figures);
        // Page 2: lots (14, ten printed), chambers, ages; page 3: sexes, finishes, destinations.
        const int expected[2][3] = { { 10, 3, 3 }, { 2, 4, 2 } };
        for (int page = 0; page < 2; ++page) {
            for (int slot = 0; slot < 3; ++slot) {
                SCOPED_TRACE(QStringLiteral("page %1 slot %2").arg(page + 2).arg(slot).toStdString());
                EXPECT_EQ(filledRects(doc->page(page + 1), kNonConforming, groupBox(slot)).size(),
                    size_t(expected[page][slot]));
            }
        }
        const Page &lots = doc->page(1);
        // The rows are re-ranked by the lower end of the Wilson interval, the order the printed
        // chart is expected to follow. The top lot must appear with its share text. The four below
        // the top ten must be left out, and "Mais 4 linhas" counts them (14 − 10).
        QList<report::summary::GroupShare> ranked = figures.byLot.rows;
        std::stable_sort(ranked.begin(), ranked.end(),
            [](const auto &a, const auto &b) { return a.nonConforming.low > b.nonConforming.low; });
        EXPECT_TRUE(hasText(lots, ranked.front().label));
        EXPECT_TRUE(hasText(lots, report::summary::shareText(ranked.front().nonConforming)));
        EXPECT_TRUE(hasText(lots, QStringLiteral("Mais 4 linhas na planilha.")));
        for (int i = 10; i < ranked.size(); ++i)
            EXPECT_FALSE(hasText(lots, ranked.at(i).label)) << i; // in the tables only
        // "12/40 · 30,0 %": count, halves and the share with a decimal comma.
        EXPECT_EQ(report::summary::shareText(proportion(12, 40)), QStringLiteral("12/40 · 30,0 %"));
    }

    // The top of a breakdown: a group whose share is high for certain comes
    // before a tiny group whose share may be high by chance.
    TEST(SummaryPages, TinyGroupDoesNotOutrankALargeOneWithASurelyHighShare)
    {
        // 2/4 has the highest share, 0.5, but a 95 % Wilson lower bound of only about 0.15. 50/118
        // ≈ 0.42 has a lower bound of about 0.34, and 5/300 about 0.007. Ranking by the lower
        // bound therefore puts lot 13 first, then 29, then 07.
        SummaryData figures = monthFigures();
        figures.byLot.rows = { { QStringLiteral("29"), QStringLiteral("Lote 29"), proportion(2, 4) },
            { QStringLiteral("13"), QStringLiteral("Lote 13"), proportion(50, 118) },
            { QStringLiteral("7"), QStringLiteral("Lote 07"), proportion(5, 300) } };
        SummaryReport summary;
        const auto doc = produce(summary, figures);
        // This returns the top of the label's text inside the first chart, or -1 when it is
        // absent. The ASSERT_GT below stops the test before any comparison is made against a
        // missing label.
        const auto top = [&](const QString &label) {
            for (const DisplayItem &item : doc->page(1).items) {
                if (item.kind == DisplayItem::Kind::Text && item.text == label && groupBox(0).contains(item.box))
                    return item.box.top();
            }
            return -1.0;
        };
        ASSERT_GT(top(QStringLiteral("Lote 29")), 0);
        EXPECT_LT(top(QStringLiteral("Lote 13")), top(QStringLiteral("Lote 29")));
        EXPECT_LT(top(QStringLiteral("Lote 29")), top(QStringLiteral("Lote 07")));
        // The sheet lists the lots in the printed order.
        EXPECT_EQ(summary.tables().at(2).rows.at(0).at(0), QStringLiteral("Lote 13"));
    }

    TEST(SummaryPages, HistogramPrintsOneStackedColumnPerBinWithAResult)
    {
        const SummaryData figures = monthFigures();
        SummaryReport summary;
        const auto doc = produce(summary, figures);
        // The histogram takes the body to the right of a 98 mm column, 186.3 mm wide and 146 mm
        // high.
        const QRectF plot(kMargin + 98.0, kBodyTop, 284.30 - 98.0, 146.0);
        size_t conformingBins = 0;
        size_t nonConformingBins = 0;
        for (const auto &bin : figures.histogram) {
            // In the fixture, seven bins have conforming halves and four have non-conforming ones.
            // With the legend swatch added, that expects 8 and 5 rectangles.
            conformingBins += bin.conforming > 0;
            nonConformingBins += bin.nonConforming > 0;
        }
        // One more of each colour: the swatch of the legend.
        EXPECT_EQ(filledRects(doc->page(0), kConforming, plot).size(), conformingBins + 1);
        EXPECT_EQ(filledRects(doc->page(0), kNonConforming, plot).size(), nonConformingBins + 1);
        // "5,3" and "6,2" are bin edges at the two ends of the axis, printed with a decimal comma.
        for (const char *label : { "5,3", "5,5", "6,2" })
            EXPECT_TRUE(hasText(doc->page(0), QLatin1String(label))) << label;
    }

    TEST(SummaryPages, DaysPageMarksTheDayOutOfControlAndStacksTheReasonsOfEachDay)
    {
        const SummaryData figures = monthFigures();
        SummaryReport summary;
        const auto doc = produce(summary, figures);
        const Page &days = doc->page(3);
        // The p-chart takes the top 80 mm of the body, across the full printable width.
        const QRectF pChart(kMargin, kBodyTop, 284.30, 80.0);
        int marks = 0;
        for (const DisplayItem &item : days.items) {
            // Mark-coloured fills inside the chart are counted. Only day 19 has a share outside
            // its limits.
            if (item.kind == DisplayItem::Kind::Rect && (item.fill & 0xffffff) == (kMark & 0xffffff)
                && qAlpha(item.fill) && pChart.contains(item.box))
                ++marks;
        }
        EXPECT_EQ(marks, 1); // 20/12
        EXPECT_TRUE(hasText(days, QStringLiteral("20/12")));
        EXPECT_TRUE(hasText(days, QStringLiteral("Limite superior (3σ)")));
        EXPECT_TRUE(hasText(days, QStringLiteral("Limite inferior (3σ)")));
        EXPECT_TRUE(hasText(days, QStringLiteral("Motivos de desclassificação por dia")));
        // Eight reasons: the six most frequent have a colour and a legend
        // entry of their own, the other two one together.
        for (int i = 0; i < figures.reasons.size(); ++i) {
            const auto &reason = figures.reasons.at(i);
            // The fixture's reasons are already sorted by count, so indices 0 to 5 are the six
            // most frequent. Each of them has a legend entry written as code, a space, then
            // description.
            EXPECT_EQ(hasText(days, reason.code + QLatin1Char(' ') + reason.description), i < 6) << i;
        }
        EXPECT_TRUE(hasText(days, QStringLiteral("Outros 2 motivos")));
    }

    TEST(SummaryPages, OneDayHasNoPChart)
    {
        SummaryReport summary;
        const auto doc = produce(summary, oneDayFigures());
        // One day gives the month's five pages without the p-chart page, so page 4 is the reasons
        // of the period.
        ASSERT_EQ(doc->pageCount(), 4);
        for (int i = 0; i < doc->pageCount(); ++i) {
            for (const QString &text : texts(doc->page(i)))
                EXPECT_FALSE(text.contains(QStringLiteral("gráfico p"))) << i;
        }
        EXPECT_TRUE(hasText(doc->page(0), QStringLiteral("30/12/2026")));
        EXPECT_TRUE(hasText(doc->page(3), QStringLiteral("Motivos de desclassificação no período")));
    }

    TEST(SummaryPages, EmptyRangePrintsOnePageThatSaysSoWithoutNaN)
    {
        SummaryReport summary;
        const auto doc = produce(summary, emptyFigures());
        ASSERT_EQ(doc->pageCount(), 1);
        EXPECT_EQ(summary.plannedPages(), 1);
        const Page &page = doc->page(0);
        EXPECT_TRUE(
            hasText(page, QStringLiteral("Nenhuma leitura de pH na linha, no período e com os filtros escolhidos.")));
        EXPECT_TRUE(hasText(page, QStringLiteral("01/12/2026 a 07/12/2026 (7 dias)")));
        // The pattern matches "nan" or "inf" as whole words in any case, which is how an empty
        // division would show in printed text.
        const QRegularExpression notANumber(
            QStringLiteral("\\b(nan|inf)\\b"), QRegularExpression::CaseInsensitiveOption);
        for (const QString &text : texts(page))
            EXPECT_FALSE(notANumber.match(text).hasMatch()) << text.toStdString();
    }

    // One report object is reused for three sets of figures. Each setData replaces the previous
    // figures, so the last document must show nothing of the month's header.
    TEST(SummaryPages, NewFiguresMakeNewPagesInTheSameReport)
    {
        SummaryReport summary;
        EXPECT_EQ(produce(summary, monthFigures())->pageCount(), 5);
        EXPECT_EQ(produce(summary, emptyFigures())->pageCount(), 1);
        const auto again = produce(summary, oneDayFigures());
        EXPECT_EQ(again->pageCount(), 4);
        EXPECT_FALSE(hasText(again->page(0), QStringLiteral("01/12/2026 a 30/12/2026 (30 dias)")));
    }

} // namespace
} // namespace summarytest
