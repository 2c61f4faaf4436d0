// Layout and pagination of the engine, asserted on the produced display lists
// (millimetres from the paper's corner).
#include "ReportTestSupport.h"

#include "platform/reporting/Production.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::reporting;
using namespace reportingtest;

namespace {

// Band sizes match ListReport's design in mm, so the tests can compute expected positions. A4
// landscape is 210 mm tall, so the body runs from 60.85 down to 194.12 mm, which is 133.27 mm of
// room.
constexpr double Margin = 6.35;
constexpr double HeaderHeight = 54.50;
constexpr double FooterHeight = 9.53;
constexpr double LineHeight = 4.23;
constexpr double BodyTop = Margin + HeaderHeight; // 60.85
constexpr double BodyBottom = 210 - Margin - FooterHeight; // 194.12
// This is the tolerance for comparing positions computed in double.
constexpr double Eps = 1e-6;

// A list like the pH map's: A4 landscape, header and footer on every page,
// 30 lines a page, a summary with a totals block, a legend block and a
// signature region placed under them.
struct ListReport
{
    // The rows pipeline feeds the main detail band, filled by numberedRows. The totals and legend
    // pipelines feed the two sub-reports of the summary.
    MemoryPipeline rows;
    MemoryPipeline totals { { QStringLiteral("STATUS"), QStringLiteral("QTDE") } };
    MemoryPipeline legend { { QStringLiteral("CODIGO"), QStringLiteral("QTDE") } };
    Report report;
    // These point at elements held by the report's bands. Tests use them to change one element
    // after the report is built.
    Label *title = nullptr;
    Shape *cell = nullptr;
    DBText *name = nullptr;
    SubReport *totalsBlock = nullptr;
    SubReport *legendBlock = nullptr;
    Region *signatures = nullptr;
    // Each before-print handler appends a tag here, so tests can assert the order in which the
    // engine raised the events.
    QStringList events;

    // Totals rows are "T-row i" with QTDE i, and legend rows are (i, 10·i). So the totals DBCalc
    // sums 1 + … + totalRows.
    explicit ListReport(int rowCount, int totalRows = 2, int legendRows = 1)
        : rows(numberedRows(rowCount))
    {
        for (int i = 1; i <= totalRows; ++i)
            totals.addRow({ QStringLiteral("T-row %1").arg(i), i });
        for (int i = 1; i <= legendRows; ++i)
            legend.addRow({ i, 10 * i });

        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        report.setBeforePrint([this] { events << QStringLiteral("report"); });

        Band &header = report.pageHeader();
        header.setHeight(HeaderHeight);
        title = &header.addLabel(
            QStringLiteral("Relatório"), { 200.82, 11.11, 82.82, 5.82 }, FontSpec::arial(14, true), HAlign::Right);
        header.setBeforePrint([this] { events << QStringLiteral("header"); });

        Band &detail = report.detail();
        detail.setHeight(LineHeight);
        detail.setDynamicHeight(true);
        // The cap of 30 lines is what ends page 1. Thirty lines take 30 × 4.23 = 126.9 mm, which
        // still fits in the 133.27 mm body.
        detail.setMaxLinesPerPage(30);
        cell = &detail.addShape({ 0, 0, 50, LineHeight });
        // The cell stretches with the detail band, so when dynamic height grows a line, its
        // rectangle grows too.
        cell->setStretchWithParent(true);
        name = &detail.addDBText(QStringLiteral("NAME"), { 0.53, 0.53, 40, 3.05 }, FontSpec::arial(7));
        // N is read from the pipeline when the handler runs, so the tag names the row being
        // printed.
        detail.setBeforePrint([this] { events << QStringLiteral("detail %1").arg(rows.value("N").toInt()); });

        Band &footer = report.pageFooter();
        footer.setHeight(FooterHeight);
        footer.addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 });
        footer.setBeforePrint([this] { events << QStringLiteral("footer"); });

        Band &summary = report.summary();
        summary.setHeight(39.69);
        summary.setDynamicHeight(true);
        summary.setBeforePrint([this] { events << QStringLiteral("summary"); });

        // Blocks with round section heights: title 10, lines 5, closing 6.
        totalsBlock = &summary.addSubReport({ 0, 1.94, 284.30, 4.23 });
        // The sub-report gets its own pipeline, so its title, detail lines and summary repeat over
        // the totals rows and not over the main rows.
        ChildReport &t = totalsBlock->report();
        t.setPipeline(&totals);
        t.title().setHeight(10);
        t.title().addLabel(QStringLiteral("Totais"), { 0, 0, 40, 4 });
        t.title().setBeforePrint([this] { events << QStringLiteral("totals title"); });
        t.detail().setHeight(5);
        t.detail().addDBText(QStringLiteral("STATUS"), { 1, 1, 40, 3 });
        t.summary().setHeight(6);
        t.summary().addDBCalc(QStringLiteral("QTDE"), { 46.30, 0.53, 12.17, 2.91 }, FontSpec::arial(7), HAlign::Right);

        legendBlock = &summary.addSubReport({ 0, 8.14, 284.30, 5.03 });
        // The legend's top is tied to the totals block's bottom plus 1.96, so it follows the block
        // however many totals rows grow it.
        legendBlock->setShiftRelativeTo(totalsBlock, 1.96);
        ChildReport &l = legendBlock->report();
        l.setPipeline(&legend);
        l.title().setHeight(10);
        l.title().addLabel(QStringLiteral("Legenda"), { 0, 0, 40, 4 });
        l.title().setBeforePrint([this] { events << QStringLiteral("legend title"); });
        l.detail().setHeight(5);
        l.detail().addDBText(QStringLiteral("CODIGO"), { 1, 1, 10, 3 });
        l.summary().setHeight(6);

        signatures = &summary.addRegion({ 0, 17.93, 283.90, 21.76 });
        signatures->addLabel(QStringLiteral("Assinatura"), { 0, 0, 40, 3.44 });
        signatures->addLine({ 2.80, 13.12, 58.74, 0 });
        // The signatures follow the legend by 4.77. Tests may retarget this to the totals block
        // when the legend is hidden.
        signatures->setShiftRelativeTo(legendBlock, 4.77);
    }
};

// Returns -1 when the text is absent, so a missing item fails a position check as a number
// mismatch.
double topOf(const Page &page, const QString &text)
{
    const DisplayItem *item = itemWithText(page, text);
    return item ? item->box.top() : -1;
}

// Returns the 1-based number of the first page holding the text, or 0 when no page has it.
int pageOf(const Document &document, const QString &text)
{
    for (int i = 0; i < document.pageCount(); ++i) {
        if (itemWithText(document.page(i), text))
            return i + 1;
    }
    return 0;
}

// 61 rows at 30 a page give pages of 30, 30 and 1, so 3 pages. Row 30 sits 29 lines below the body
// top, plus the 0.53 offset of the text inside its line.
TEST(Pagination, TheLineAfterTheThirtiethStartsANewPageUnderARepeatedHeader)
{
    ListReport list(61);
    const auto document = list.report.produce();
    ASSERT_EQ(document->pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Page &page = document->page(i);
        ASSERT_NE(itemWithText(page, QStringLiteral("Relatório")), nullptr) << "header on page " << i + 1;
        EXPECT_NEAR(itemWithText(page, QStringLiteral("Relatório"))->box.top(), Margin + 11.11, Eps);
    }
    EXPECT_EQ(pageOf(*document, QStringLiteral("row 30")), 1);
    EXPECT_EQ(pageOf(*document, QStringLiteral("row 31")), 2);
    EXPECT_EQ(pageOf(*document, QStringLiteral("row 61")), 3);
    // The 31st line sits right under the header of page 2.
    EXPECT_NEAR(topOf(document->page(1), QStringLiteral("row 31")), BodyTop + 0.53, Eps);
    EXPECT_NEAR(topOf(document->page(0), QStringLiteral("row 30")), BodyTop + 29 * LineHeight + 0.53, Eps);
}

// The footer's page text is "Page N" with no total. Its top is the footer top, 194.12, plus 5.91.
TEST(Pagination, PageTextInTheFooterOfEveryPageWithoutTotal)
{
    ListReport list(61);
    const auto document = list.report.produce();
    ASSERT_EQ(document->pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const DisplayItem *item = itemWithText(document->page(i), QStringLiteral("Page %1").arg(i + 1));
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(item->box.top(), 210 - Margin - FooterHeight + 5.91, Eps);
        EXPECT_NEAR(item->box.left(), Margin + 268.55, Eps);
    }
}

// With 2 lines a page and 3 rows, page 1 closes with its footer after detail 2. Page 2 holds
// detail 3 and then the summary. The legend title event is still raised with an empty legend
// pipeline.
TEST(Pagination, EventsComeInPageOrder)
{
    ListReport list(3, 1, 0);
    list.report.detail().setMaxLinesPerPage(2);
    list.report.produce();
    const QStringList expected { "report", "header", "detail 1", "detail 2", "footer", "header", "detail 3", "summary",
        "totals title", "legend title", "footer" };
    EXPECT_EQ(list.events, expected);
}

// With no rows a page is still produced. The summary starts right at the body top, so the totals
// block sits 1.94 below it.
TEST(Pagination, NoRowsGivesOnePageWithHeaderSummaryAndFooter)
{
    ListReport list(0);
    const auto document = list.report.produce();
    ASSERT_EQ(document->pageCount(), 1);
    const Page &page = document->page(0);
    EXPECT_NE(itemWithText(page, QStringLiteral("Relatório")), nullptr);
    EXPECT_NE(itemWithText(page, QStringLiteral("Totais")), nullptr);
    EXPECT_NE(itemWithText(page, QStringLiteral("Page 1")), nullptr);
    EXPECT_NEAR(topOf(page, QStringLiteral("Totais")), BodyTop + 1.94, Eps);
}

// With the cap off, only the room left ends a page. Every cell must grow to two text lines and
// stay above BodyBottom, and the rows that did not fit start page 2 at the body top.
TEST(Pagination, ALineThatDoesNotFitTheRoomLeftMovesWhole)
{
    // No line limit: grown lines fill the page and the next one moves on.
    ListReport list(31);
    list.report.detail().setMaxLinesPerPage(0);
    list.name->setWordWrap(true);
    list.name->setWidth(4); // "row N" takes two lines
    const auto document = list.report.produce();
    // Two lines of text and the 0.65 designed under the text (4.23 - 0.53 - 3.05).
    const double grown = 0.53 + 2 * fonts::lineHeight(FontSpec::arial(7)) + (LineHeight - 0.53 - 3.05);
    // int() truncates, so the room left by a partial line counts for nothing.
    const int perPage = int((BodyBottom - BodyTop) / grown);
    ASSERT_GE(document->pageCount(), 2);
    int cellsOnPage1 = 0;
    for (const DisplayItem *rect : itemsOfKind(document->page(0), DisplayItem::Kind::Rect)) {
        EXPECT_NEAR(rect->box.height(), grown, Eps);
        EXPECT_LE(rect->box.bottom(), BodyBottom + Eps) << "a line cut by the footer";
        ++cellsOnPage1;
    }
    EXPECT_EQ(cellsOnPage1, perPage);
    EXPECT_EQ(int(itemsOfKind(document->page(1), DisplayItem::Kind::Rect).size()), 31 - perPage);
    EXPECT_NEAR(itemsOfKind(document->page(1), DisplayItem::Kind::Rect).front()->box.top(), BodyTop, Eps);
}

// A table row sets how many totals and legend rows to print. The why text labels any failure with
// the case it came from.
struct SummaryCase
{
    int totalRows;
    int legendRows;
    const char *why;
};

class SummaryPlacement : public ::testing::TestWithParam<SummaryCase>
{
};

TEST_P(SummaryPlacement, BlocksStackWithTheirGapsWhateverTheirLength)
{
    const SummaryCase c = GetParam();
    ListReport list(5, c.totalRows, c.legendRows);
    // As the pH map does: the legend prints only with rows, the signatures follow what is printed.
    list.report.summary().setBeforePrint([&list] {
        const bool legend = list.legend.rowCount() > 0;
        list.legendBlock->setVisible(legend);
        if (legend)
            list.signatures->setShiftRelativeTo(list.legendBlock, 4.77);
        else
            list.signatures->setShiftRelativeTo(list.totalsBlock, 11.76);
    });
    const auto document = list.report.produce();
    ASSERT_EQ(document->pageCount(), 1) << c.why;
    const Page &page = document->page(0);
    // The summary starts under the 5 detail lines. For the case {1, 2}: totals at 82.00 + 1.94 =
    // 83.94, 21 mm tall. The legend then sits at 83.94 + 21 + 1.96 = 106.90, and the signatures at
    // 106.90 + 26 + 4.77 = 137.67.
    const double summaryTop = BodyTop + 5 * LineHeight;
    const double totalsTop = summaryTop + 1.94;
    const double totalsHeight = 10 + 5 * c.totalRows + 6;
    EXPECT_NEAR(topOf(page, QStringLiteral("Totais")), totalsTop, Eps) << c.why;
    double signatureTop = 0;
    if (c.legendRows > 0) {
        const double legendTop = totalsTop + totalsHeight + 1.96;
        EXPECT_NEAR(topOf(page, QStringLiteral("Legenda")), legendTop, Eps) << c.why;
        signatureTop = legendTop + 10 + 5 * c.legendRows + 6 + 4.77;
    } else {
        EXPECT_EQ(itemWithText(page, QStringLiteral("Legenda")), nullptr) << c.why;
        // With the legend hidden, the signatures keep an 11.76 gap under the totals block instead.
        signatureTop = totalsTop + totalsHeight + 11.76;
    }
    EXPECT_NEAR(topOf(page, QStringLiteral("Assinatura")), signatureTop, Eps) << c.why;
    // The region's rule moved with it.
    bool ruleFound = false;
    // The line drawn in the region must sit 13.12 below the region's shifted top, so the shift
    // moved the region's children with it.
    for (const DisplayItem *line : itemsOfKind(page, DisplayItem::Kind::Line))
        ruleFound = ruleFound || std::abs(line->box.top() - (signatureTop + 13.12)) < Eps;
    EXPECT_TRUE(ruleFound) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Summary, SummaryPlacement,
    ::testing::Values(SummaryCase { 1, 2, "short totals, legend shown" },
        SummaryCase { 6, 1, "long totals push the legend down" },
        SummaryCase { 3, 0, "no legend rows: legend hidden, signatures under the totals" }));

TEST(Summary, TheSummaryHandlerRunsBeforeAnyBlockAndTheTotalSumsTheBlock)
{
    ListReport list(2, 4, 1);
    const auto document = list.report.produce();
    // indexOf gives -1 when the event never fired, so the check for 0 or more proves the summary
    // handler ran at all.
    const int summary = int(list.events.indexOf(QStringLiteral("summary")));
    EXPECT_GE(summary, 0);
    EXPECT_LT(summary, list.events.indexOf(QStringLiteral("totals title")));
    EXPECT_LT(list.events.indexOf(QStringLiteral("totals title")), list.events.indexOf(QStringLiteral("legend title")));
    // 1 + 2 + 3 + 4, right-aligned in its box.
    const DisplayItem *total = itemWithText(document->page(0), QStringLiteral("10"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->align, HAlign::Right);
}

TEST(Summary, ABlockThatFitsOnAPageButNotInTheRoomLeftMovesWhole)
{
    // 29 lines leave 10.6 mm; the totals block needs 26.
    ListReport list(29, 2, 1);
    const auto document = list.report.produce();
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_EQ(pageOf(*document, QStringLiteral("Totais")), 2);
    EXPECT_EQ(pageOf(*document, QStringLiteral("T-row 2")), 2);
    // On the new page the block starts at the body top itself, without its designed 1.94 offset.
    EXPECT_NEAR(topOf(document->page(1), QStringLiteral("Totais")), BodyTop, Eps);
    // What follows keeps its distance to the block.
    EXPECT_NEAR(topOf(document->page(1), QStringLiteral("Legenda")), BodyTop + 26 + 1.96, Eps);
    EXPECT_NE(itemWithText(document->page(0), QStringLiteral("Page 1")), nullptr);
    EXPECT_NE(itemWithText(document->page(1), QStringLiteral("Page 2")), nullptr);
}

TEST(Summary, ABlockTallerThanAPageIsSplitBetweenLinesAndLosesNone)
{
    // 216 mm of totals exceeds the 133.27 mm body, so the block must break between its detail
    // lines.
    ListReport list(3, 40, 1); // 10 + 200 + 6 mm of totals
    const auto document = list.report.produce();
    ASSERT_GE(document->pageCount(), 2);
    // Each totals row must print exactly once across all pages. A count of 0 means a row was
    // dropped, and 2 means it was repeated at the break.
    for (int row = 1; row <= 40; ++row) {
        int seen = 0;
        for (int i = 0; i < document->pageCount(); ++i)
            seen += int(itemsWithText(document->page(i), QStringLiteral("T-row %1").arg(row)).size());
        EXPECT_EQ(seen, 1) << "T-row " << row;
    }
    for (int i = 0; i < document->pageCount(); ++i) {
        for (const DisplayItem &item : document->page(i).items) {
            if (item.text.startsWith(QLatin1String("T-row"))) {
                EXPECT_LE(item.box.bottom(), BodyBottom + Eps) << item.text.toStdString();
            }
        }
        EXPECT_NE(itemWithText(document->page(i), QStringLiteral("Relatório")), nullptr) << "header on page " << i + 1;
    }
}

TEST(Elements, AutoSizeGrowsAwayFromTheAlignedSide)
{
    Report report;
    report.pageSetup().orientation = QPageLayout::Landscape;
    Band &header = report.pageHeader();
    header.setHeight(20);
    const QString sif = QStringLiteral("Serviço de Inspeção Federal - 1234 - Cidade-UF");
    Label &left = header.addLabel(QStringLiteral("<Todas>"), { 28.05, 0, 5, 3.30 }, FontSpec::arial(8));
    left.setAutoSize(true);
    DBText &right = header.addDBText(
        QStringLiteral("SIF"), { 260.14, 5, 10, 3.70 }, FontSpec::arial(8, false, true), HAlign::Right);
    right.setAutoSize(true);
    MemoryPipeline rows({ QStringLiteral("SIF") }, { { sif } });
    report.setPipeline(&rows);
    const auto document = report.produce();
    const Page &page = document->page(0);

    const DisplayItem *grownRight = itemWithText(page, QStringLiteral("<Todas>"));
    ASSERT_NE(grownRight, nullptr);
    EXPECT_NEAR(grownRight->box.left(), Margin + 28.05, Eps);
    EXPECT_NEAR(grownRight->box.width(), fonts::textWidth(FontSpec::arial(8), QStringLiteral("<Todas>")), Eps);

    const DisplayItem *grownLeft = itemWithText(page, sif);
    ASSERT_NE(grownLeft, nullptr);
    EXPECT_NEAR(grownLeft->box.right(), Margin + 270.14, Eps);
    const double width = fonts::textWidth(FontSpec::arial(8, false, true), sif);
    EXPECT_GT(width, 10);
    EXPECT_NEAR(grownLeft->box.width(), width, Eps);
    EXPECT_FALSE(grownLeft->clip);
}

// The wrapped status splits into full-width text items, each stacked one line height lower. The
// region grows by the extra lines and keeps its bottom padding, its cell stretches with it, and
// the next row starts under the grown region.
TEST(Elements, WordWrapGrowsTheLineAndItsCells)
{
    MemoryPipeline rows({ QStringLiteral("STATUS") });
    rows.addRow({ QStringLiteral("Conforme para UE, Chile, China e Hilton") });
    rows.addRow({ QStringLiteral("RUSSIA") });
    Report report;
    report.setPipeline(&rows);
    Band &detail = report.detail();
    detail.setHeight(LineHeight);
    detail.setDynamicHeight(true);
    Region &region = detail.addRegion({ 10, 0, 20, LineHeight });
    Shape &cell = region.addShape({ 0, 0, 20, LineHeight });
    cell.setStretchWithParent(true);
    DBText &status
        = region.addDBText(QStringLiteral("STATUS"), { 0.79, 0.59, 18.5, 3.05 }, FontSpec::arial(6), HAlign::Center);
    status.setWordWrap(true);
    const auto document = report.produce();
    const Page &page = document->page(0);

    const double lineHeight = fonts::lineHeight(FontSpec::arial(6));
    std::vector<const DisplayItem *> firstRow;
    for (const DisplayItem *item : itemsOfKind(page, DisplayItem::Kind::Text)) {
        if (item->text != QLatin1String("RUSSIA"))
            firstRow.push_back(item);
    }
    // The wrapped pieces are assumed to come out in top-to-bottom order, which the position check
    // inside the loop depends on.
    ASSERT_GE(firstRow.size(), 3u) << "the long status wraps";
    QStringList joined;
    for (size_t i = 0; i < firstRow.size(); ++i) {
        joined << firstRow[i]->text;
        EXPECT_NEAR(firstRow[i]->box.top(), Margin + 0.59 + double(i) * lineHeight, Eps);
        EXPECT_NEAR(firstRow[i]->box.width(), 18.5, Eps);
        EXPECT_LE(fonts::textWidth(FontSpec::arial(6), firstRow[i]->text), 18.5 + Eps);
        EXPECT_EQ(firstRow[i]->align, HAlign::Center);
    }
    EXPECT_EQ(joined.join(QLatin1Char(' ')), QStringLiteral("Conforme para UE, Chile, China e Hilton"));

    // The region keeps the 0.59 designed under its text (4.23 - 0.59 - 3.05).
    const double grown = 0.59 + firstRow.size() * lineHeight + (LineHeight - 0.59 - 3.05);
    const auto cells = itemsOfKind(page, DisplayItem::Kind::Rect);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_NEAR(cells[0]->box.height(), grown, Eps) << "the cell follows the grown region";
    EXPECT_NEAR(cells[1]->box.top(), Margin + grown, Eps) << "the next line starts under the grown one";
    EXPECT_NEAR(cells[1]->box.height(), LineHeight, Eps);
}

// Texts come in row order. Null CODIGO and DATA print nothing, so the second row adds only
// "-0,250".
TEST(Elements, DisplayFormatAndPlainValues)
{
    MemoryPipeline rows({ QStringLiteral("PESO"), QStringLiteral("CODIGO"), QStringLiteral("DATA") });
    rows.addRow({ 1234.5, 12, QDate(2024, 5, 2) });
    rows.addRow({ -0.25, QVariant(), QVariant() });
    Report report;
    report.setPipeline(&rows);
    Band &detail = report.detail();
    detail.setHeight(5);
    detail.addDBText(QStringLiteral("PESO"), { 0, 0, 20, 3 }, FontSpec::arial(7), HAlign::Right)
        .setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
    detail.addDBText(QStringLiteral("CODIGO"), { 30, 0, 20, 3 });
    detail.addDBText(QStringLiteral("DATA"), { 60, 0, 20, 3 }).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    const auto document = report.produce();
    EXPECT_EQ(texts(document->page(0)), (QStringList { "1.234,500", "12", "02/05/2024", "-0,250" }));
}

TEST(Elements, HandlersHideAndRecolourPerLine)
{
    ListReport list(4);
    // Colour and visibility persist between lines, so the handler sets them on every line. Row 4
    // shows again only because the handler sets visibility back to true.
    list.report.detail().setBeforePrint([&list] {
        const int n = list.rows.value(QStringLiteral("N")).toInt();
        const bool marked = n % 2 == 0;
        list.cell->setFillColor(marked ? QColor(255, 0, 0) : QColor(Qt::white));
        list.name->setTextColor(marked ? QColor(Qt::white) : QColor(Qt::black));
        list.name->setVisible(n != 3);
    });
    const auto document = list.report.produce();
    const Page &page = document->page(0);
    std::vector<const DisplayItem *> cells;
    for (const DisplayItem *rect : itemsOfKind(page, DisplayItem::Kind::Rect)) {
        // Only rectangles within the first four line slots under the header count, which picks out
        // the four detail cells.
        if (rect->box.top() >= BodyTop - Eps && rect->box.top() < BodyTop + 4 * LineHeight - Eps)
            cells.push_back(rect);
    }
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0]->fill, qRgb(255, 255, 255));
    EXPECT_EQ(cells[1]->fill, qRgb(255, 0, 0));
    EXPECT_EQ(cells[2]->fill, qRgb(255, 255, 255));
    EXPECT_EQ(cells[3]->fill, qRgb(255, 0, 0));
    EXPECT_EQ(itemWithText(page, QStringLiteral("row 1"))->color, qRgb(0, 0, 0));
    EXPECT_EQ(itemWithText(page, QStringLiteral("row 2"))->color, qRgb(255, 255, 255));
    EXPECT_EQ(itemWithText(page, QStringLiteral("row 4"))->color, qRgb(255, 255, 255));
    EXPECT_EQ(itemWithText(page, QStringLiteral("row 3")), nullptr);
}

// A 200 × 100 image is 2:1. Fitting it into 44.98 × 16.40 gives 32.80 × 16.40, bound by height, so
// it is centred across the width at a left of (44.98 − 32.80) / 2 = 6.09.
TEST(Elements, ImageFitsKeepingItsProportionsCentred)
{
    Report report;
    Band &header = report.pageHeader();
    header.setHeight(20);
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    header.addImage({ 0, 0.17, 44.98, 16.40 }).setImage(logo);
    const auto document = report.produce();
    const auto images = itemsOfKind(document->page(0), DisplayItem::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    // Height bound: 16.40 tall, 32.80 wide, centred across 44.98.
    EXPECT_NEAR(images[0]->box.height(), 16.40, Eps);
    EXPECT_NEAR(images[0]->box.width(), 32.80, Eps);
    EXPECT_NEAR(images[0]->box.left(), Margin + (44.98 - 32.80) / 2, Eps);
    EXPECT_NEAR(images[0]->box.top(), Margin + 0.17, Eps);
}

TEST(Elements, PrintDateTimeFollowsTheReportClock)
{
    Report report;
    // A fixed clock makes the printed date predictable.
    report.setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(10, 0)); });
    Band &footer = report.pageFooter();
    footer.setHeight(10);
    footer.addSystemVariable(SystemVariable::Type::PrintDateTime, { 0, 0, 20, 3 })
        .setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    SystemVariable &number = footer.addSystemVariable(SystemVariable::Type::PageText, { 30, 0, 20, 3 });
    // The form replaces the default "Page %1" text, with %1 taking the page number.
    number.setPageTextForm(QStringLiteral("Página %1"));
    const auto document = report.produce();
    EXPECT_EQ(texts(document->page(0)), (QStringList { "07/03/2024", "Página 1" }));
}

// A cycle between siblings is only rejected by produce(). Pointing an element at itself, or at an
// element in another band, is rejected at once when set.
TEST(Elements, RelativePlacementInACircleIsRefused)
{
    Report report;
    Band &summary = report.summary();
    Label &a = summary.addLabel(QStringLiteral("a"), { 0, 0, 10, 3 });
    Label &b = summary.addLabel(QStringLiteral("b"), { 0, 5, 10, 3 });
    a.setShiftRelativeTo(&b, 1);
    b.setShiftRelativeTo(&a, 1);
    EXPECT_THROW(report.produce(), ReportError);
    EXPECT_THROW(a.setShiftRelativeTo(&a, 1), ReportError);
    Band &other = report.pageHeader();
    Label &c = other.addLabel(QStringLiteral("c"), { 0, 0, 10, 3 });
    EXPECT_THROW(c.setShiftRelativeTo(&a, 1), ReportError) << "only within one container";
}

// The error's message must carry the unknown field name so the faulty element can be found.
TEST(Elements, AnUnknownFieldIsAnErrorNamingIt)
{
    ListReport list(2);
    list.name->setField(QStringLiteral("NOME_ERRADO"));
    try {
        list.report.produce();
        FAIL() << "no error";
    } catch (const ReportError &error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("NOME_ERRADO")));
    }
}

// The handler throws on row 40, which is on page 2. The exception reaches the caller unchanged.
// The complete page 1 is kept and the unfinished page 2 is dropped. The production is then Failed
// and at its end, and any later step() changes nothing.
TEST(Handlers, AnExceptionEndsTheProductionAndReachesTheCaller)
{
    ListReport list(61);
    list.report.detail().setBeforePrint([&list] {
        if (list.rows.value(QStringLiteral("N")).toInt() == 40)
            throw std::runtime_error("falha na linha 40");
    });
    Production production(list.report);
    try {
        production.produceAll();
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "falha na linha 40");
    }
    EXPECT_EQ(production.state(), Production::State::Failed);
    EXPECT_EQ(production.pageCount(), 1) << "page 1 was complete; page 2 is dropped";
    EXPECT_TRUE(production.atEnd());
    production.step(); // nothing more happens
    EXPECT_EQ(production.pageCount(), 1);
}

// An exception type defined by the handler reaches produce()'s caller as that same type, and
// catching it as DatabaseFailure proves this.
TEST(Handlers, ASummaryHandlerErrorKeepsItsType)
{
    struct DatabaseFailure : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };
    ListReport list(3);
    list.report.summary().setBeforePrint([] { throw DatabaseFailure("ORA-00942"); });
    EXPECT_THROW(list.report.produce(), DatabaseFailure);
}

} // namespace
