// Printing faults an inspector would refuse to sign, pinned on the engine's
// display lists (mm from the paper's corner): half-coloured cells, cut page
// numbers and captions, centred texts that lose their beginning, grown lines
// whose text touches the border, and empty reports that print nothing to say so.
#include "ReportTestSupport.h"

#include "platform/reporting/Report.h"

#include <gtest/gtest.h>

using namespace platform::reporting;
using namespace reportingtest;

// Named, not anonymous: the engine suites also build as one unit.
namespace uncuttext {

// The tests add this to every designed coordinate to get its place on the paper, so the report's
// default margins are expected to be 6.35 mm; CaptionFault sets the same value explicitly.
constexpr double Margin = 6.35;
constexpr double LineHeight = 4.23;
// Tolerance for comparing mm positions, which come out of floating-point layout.
constexpr double Eps = 1e-6;

// The fill is checked through rgba(), so any colour value works here.
const QColor Red(255, 0, 0);

// A one-band report whose detail band is a dynamic 4.23 line, as in a list.
struct LineReport
{
    // Declared before the report so it is built first and destroyed last. The report holds a
    // pointer to it, so the pipeline must outlive the report.
    MemoryPipeline rows;
    Report report;

    explicit LineReport(MemoryPipeline data)
        : rows(std::move(data))
    {
        // Landscape gives room for the designed positions near 280 mm used below.
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        report.detail().setHeight(LineHeight);
        // The height is the designed minimum. The dynamic flag lets wrapped text make the line
        // taller.
        report.detail().setDynamicHeight(true);
    }
    Band &line() { return report.detail(); }
};

// Collects the rectangles whose left edge is within Eps of a page position, in the order
// itemsOfKind returns them. The tests use this to pick out one column's cell on each line.
std::vector<const DisplayItem *> rectsLeftAt(const Page &page, double left)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem *item : itemsOfKind(page, DisplayItem::Kind::Rect)) {
        if (std::abs(item->box.left() - left) < Eps)
            found.push_back(item);
    }
    return found;
}

TEST(RegionCellFault, ACellInARegionStretchesWithTheLineAndIsFilledWhole)
{
    LineReport list(MemoryPipeline({ QStringLiteral("LONG"), QStringLiteral("STATUS") },
        { { QStringLiteral("um texto comprido que quebra em tres linhas"), QStringLiteral("UE") } }));
    Band &line = list.line();
    // This cell at the band's left edge should be as tall as the line once the wrapped text grows
    // it, so its height measures the grown line.
    line.addShape({ 0, 0, 20, LineHeight }).setStretchWithParent(true);
    line.addDBText(QStringLiteral("LONG"), { 0.53, 0.53, 18, 3.05 }, FontSpec::arial(7)).setWordWrap(true);
    // The region is not flagged itself: holding a stretching cell is enough.
    Region &region = line.addRegion({ 30, 0, 40, LineHeight });
    // Placed at the region's own origin. On the page it should start at Margin + 30, where the
    // region sits.
    Shape &cell = region.addShape({ 0, 0, 40, LineHeight });
    cell.setStretchWithParent(true);
    cell.setFillColor(Red);
    region.addDBText(QStringLiteral("STATUS"), { 0.79, 0.59, 38, 3.05 }, FontSpec::arial(6), HAlign::Center);
    const auto document = list.report.produce();
    const Page &page = document->page(0);

    // The region's rectangle is looked up by its page position, 6.35 + 30 = 36.35, apart from the
    // outer cell at 6.35.
    const auto grown = rectsLeftAt(page, Margin);
    const auto inRegion = rectsLeftAt(page, Margin + 30);
    ASSERT_EQ(grown.size(), 1u);
    ASSERT_EQ(inRegion.size(), 1u);
    // More than two designed heights shows the wrap really happened. Without it, the equal-height
    // checks below would pass on an unchanged line.
    EXPECT_GT(grown.front()->box.height(), 2 * LineHeight) << "the wrapped text grew the line";
    // Top and height must both match the outer cell, so the red fill covers the whole grown line,
    // not only the designed 4.23 mm.
    EXPECT_NEAR(inRegion.front()->box.top(), grown.front()->box.top(), Eps);
    EXPECT_NEAR(inRegion.front()->box.height(), grown.front()->box.height(), Eps) << "the red covers the whole cell";
    EXPECT_EQ(inRegion.front()->fill, Red.rgba());
}

// Where a text of `width` mm starts when its box [left, left + boxWidth] grows
// away from its aligned side.
double grownLeft(HAlign align, double left, double boxWidth, double width)
{
    // Left keeps the left edge, Right keeps the right edge, and Center keeps the middle. For a 15
    // mm text in a box at 268.55 that is 11.11 wide: Right gives 268.55 + 11.11 − 15 = 264.66, and
    // Center gives 268.55 − 1.945 = 266.605.
    switch (align) {
    case HAlign::Left:
        return left;
    case HAlign::Right:
        return left + boxWidth - width;
    case HAlign::Center:
        return left + (boxWidth - width) / 2;
    }
    // Any value not listed falls back to the left edge.
    return left;
}

class PageNumberFault : public ::testing::TestWithParam<HAlign>
{
};

TEST_P(PageNumberFault, PageOneHundredPrintsWholeGrowingAwayFromItsAlignedSide)
{
    const HAlign align = GetParam();
    LineReport list(numberedRows(100));
    // One line per page turns the 100 rows into 100 pages, so the last footer prints "Page 100".
    list.line().setMaxLinesPerPage(1);
    list.line().addDBText(QStringLiteral("NAME"), { 0, 0.53, 40, 3.05 });
    Band &footer = list.report.pageFooter();
    footer.setHeight(9.53);
    footer.addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 }, FontSpec::arial(8), align);
    const auto document = list.report.produce();
    ASSERT_EQ(document->pageCount(), 100);

    const double width = fonts::textWidth(FontSpec::arial(8), QStringLiteral("Page 100"));
    // Guards the premise. If the font measured narrower, the text would fit and nothing would be
    // tested.
    ASSERT_GT(width, 11.11) << "the case needs a text wider than its box";
    const DisplayItem *item = itemWithText(document->page(99), QStringLiteral("Page 100"));
    ASSERT_NE(item, nullptr);
    // The text is not clipped, and its box takes the measured width, so every digit prints.
    EXPECT_FALSE(item->clip);
    EXPECT_NEAR(item->box.width(), width, Eps);
    EXPECT_NEAR(item->box.left(), Margin + grownLeft(align, 268.55, 11.11, width), Eps);

    // A number that fits keeps the designed box.
    const DisplayItem *first = itemWithText(document->page(0), QStringLiteral("Page 1"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->box.left(), Margin + 268.55, Eps);
    EXPECT_NEAR(first->box.width(), 11.11, Eps);
}

INSTANTIATE_TEST_SUITE_P(Alignments, PageNumberFault, ::testing::Values(HAlign::Left, HAlign::Right, HAlign::Center));

TEST(CentredTextFault, ACentredValueTooWideForItsBoxStartsAtItsLeftEdge)
{
    const QString codes = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19");
    // Two rows: one value wider than the box and one that fits, so both outcomes show on the same
    // page.
    LineReport list(MemoryPipeline({ QStringLiteral("CODES") }, { { codes }, { QStringLiteral("3,5") } }));
    list.line().addDBText(QStringLiteral("CODES"), { 257.70, 0.53, 24.25, 3.05 }, FontSpec::arial(6), HAlign::Center);
    const auto document = list.report.produce();
    const Page &page = document->page(0);
    // Premise check that the long list really overflows 24.25 mm in 6 pt Arial.
    ASSERT_GT(fonts::textWidth(FontSpec::arial(6), codes), 24.25);

    const DisplayItem *wide = itemWithText(page, codes);
    ASSERT_NE(wide, nullptr);
    // An overflowing centred text is switched to left alignment while keeping the designed box.
    // Centred, it would spill past both edges and lose its first codes.
    EXPECT_EQ(wide->align, HAlign::Left) << "its beginning prints";
    EXPECT_NEAR(wide->box.left(), Margin + 257.70, Eps);
    EXPECT_NEAR(wide->box.width(), 24.25, Eps);
    const DisplayItem *narrow = itemWithText(page, QStringLiteral("3,5"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->align, HAlign::Center) << "a text that fits stays centred";
}

TEST(CentredTextFault, AWrappedListOfCodesBreaksAfterCommasAndKeepsEveryCode)
{
    const QString codes = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19");
    LineReport list(MemoryPipeline({ QStringLiteral("CODES") }, { { codes } }));
    list.line()
        .addDBText(QStringLiteral("CODES"), { 257.70, 0.53, 24.25, 3.05 }, FontSpec::arial(6), HAlign::Center)
        .setWordWrap(true);
    const auto document = list.report.produce();
    // The band holds only this text, so every text item on the page is one wrapped line of the
    // value, in order.
    const auto lines = itemsOfKind(document->page(0), DisplayItem::Kind::Text);
    ASSERT_GE(lines.size(), 2u);
    QString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += lines[i]->text;
        // Each wrapped line must fit the box width, within Eps.
        EXPECT_LE(fonts::textWidth(FontSpec::arial(6), lines[i]->text), 24.25 + Eps) << lines[i]->text.toStdString();
        if (i + 1 < lines.size()) {
            // Every line but the last must end with a comma, so no code is split across two lines.
            EXPECT_TRUE(lines[i]->text.endsWith(QLatin1Char(','))) << "breaks after a code: " << lines[i]->text.toStdString();
        }
    }
    // Concatenating the lines must give back the exact value, so a break neither drops nor adds
    // characters.
    EXPECT_EQ(joined, codes);
}

struct CaptionCase
{
    // Shown as the case's name when a case fails, through PrintTo.
    const char *why;
    const char *caption;
    double left, width;
    HAlign align;
    double room; // the band's width
    // False means the caption reaches the band's edge and must be cut there.
    bool whole; // drawn whole (within the band)
};

// Found by googletest through argument-dependent lookup in this namespace, so a failing case
// prints its why text instead of raw bytes.
void PrintTo(const CaptionCase &c, std::ostream *os)
{
    *os << c.why;
}

class CaptionFault : public ::testing::TestWithParam<CaptionCase>
{
};

TEST_P(CaptionFault, ACaptionGrowsPerItsAlignmentWithinItsBand)
{
    const CaptionCase &c = GetParam();
    Report report;
    report.pageSetup().orientation = QPageLayout::Landscape;
    // The right margin is chosen so the printable width equals room. With room 284.30 it comes to
    // 297 − 6.35 − 284.30 = 6.35.
    report.pageSetup().margins = QMarginsF(6.35, 6.35, 297 - 6.35 - c.room, 6.35);
    Band &header = report.pageHeader();
    header.setHeight(10);
    const QString caption = QString::fromUtf8(c.caption);
    header.addLabel(caption, { c.left, 1, c.width, 2.91 }, FontSpec::arial(7, true), c.align);
    const auto document = report.produce();
    const DisplayItem *item = itemWithText(document->page(0), caption);
    ASSERT_NE(item, nullptr);
    const double width = fonts::textWidth(FontSpec::arial(7, true), caption);
    // Premise check: every case needs a caption wider than its box, or no growth is needed.
    ASSERT_GT(width, c.width) << "the case needs a caption wider than its box";

    if (c.whole) {
        EXPECT_NEAR(item->box.width(), width, Eps);
        EXPECT_NEAR(item->box.left(), Margin + grownLeft(c.align, c.left, c.width, width), Eps);
    } else {
        // Only as far as the band reaches: the rest is cut at the band's edge.
        EXPECT_NEAR(item->box.right(), Margin + c.room, Eps);
        // The box keeps its designed left edge and stops at the band edge. In the last case that
        // is 270 to 284.30, or 14.30 mm, and the clip flag set on the item marks the cut.
        EXPECT_NEAR(item->box.left(), Margin + c.left, Eps);
        EXPECT_TRUE(item->clip);
    }
    // Growing or cutting never changes the alignment recorded on the item.
    EXPECT_EQ(item->align, c.align);
}

INSTANTIATE_TEST_SUITE_P(Captions, CaptionFault,
    ::testing::Values(CaptionCase { "centred column head keeps its centre", "Motivo Desclassificação", 256.16, 27.47,
                          HAlign::Center, 284.30, true },
        CaptionCase { "left caption grows to the right", "KORVELIN Software e Cia", 0.79, 25.82, HAlign::Left, 284.30,
            true },
        CaptionCase { "right caption keeps its right edge", "Câmara frigorífica:", 15.90, 11.09, HAlign::Right, 284.30,
            true },
        CaptionCase { "no further than the band's edge", "Motivo Desclassificação", 270.00, 10.00, HAlign::Left,
            284.30, false }));

TEST(BottomPaddingFault, AGrownLineKeepsTheRoomDesignedUnderItsText)
{
    LineReport list(MemoryPipeline({ QStringLiteral("LONG") },
        { { QStringLiteral("um texto comprido que quebra em tres linhas") }, { QStringLiteral("curto") } }));
    list.line().addShape({ 0, 0, 20, LineHeight }).setStretchWithParent(true);
    list.line().addDBText(QStringLiteral("LONG"), { 0.53, 0.53, 18, 3.05 }, FontSpec::arial(7)).setWordWrap(true);
    const auto document = list.report.produce();
    const Page &page = document->page(0);

    const auto texts = itemsOfKind(page, DisplayItem::Kind::Text);
    const auto cells = itemsOfKind(page, DisplayItem::Kind::Rect);
    // One rectangle for each of the two rows.
    ASSERT_EQ(cells.size(), 2u);
    // The short row prints as one text item, so the rest are the wrapped lines of the long value.
    const int wrapped = int(texts.size()) - 1;
    ASSERT_GE(wrapped, 2);
    // 4.23 − 3.58 = 0.65 mm is the designed gap between the text's bottom and the line's bottom.
    const double padding = LineHeight - (0.53 + 3.05); // 0.65 under the text as designed
    // The grown line is the text's top offset, plus one font line height per wrapped line, plus
    // the designed gap. With three lines of height h, that is 0.53 + 3h + 0.65.
    const double grown = 0.53 + wrapped * fonts::lineHeight(FontSpec::arial(7)) + padding;
    EXPECT_NEAR(cells[0]->box.height(), grown, Eps);
    // No page header is set, so the first line starts at the top margin and the second starts
    // right where the grown first line ends.
    EXPECT_NEAR(cells[1]->box.top(), Margin + grown, Eps);
    EXPECT_NEAR(cells[1]->box.height(), LineHeight, Eps) << "a line that does not grow keeps its height";
}

TEST(EmptyReportFault, TheNoDataBandStandsWhereTheFirstLineWouldAndOnlyWithoutRows)
{
    // Each pass builds a fresh report: with no rows the no-data band must print, and with two rows
    // it must not.
    for (const int rowCount : { 0, 2 }) {
        LineReport list(numberedRows(rowCount));
        list.report.pageHeader().setHeight(20);
        list.line().addDBText(QStringLiteral("NAME"), { 0.53, 0.53, 40, 3.05 });
        Band &none = list.report.noData();
        none.setHeight(LineHeight);
        none.addLabel(QStringLiteral("Nada encontrado"), { 0.53, 0.53, 100, 3.05 }, FontSpec::arial(7));
        list.report.summary().setHeight(5);
        list.report.summary().addLabel(QStringLiteral("Total"), { 0, 1, 20, 3 });
        const auto document = list.report.produce();
        const Page &page = document->page(0);

        const DisplayItem *message = itemWithText(page, QStringLiteral("Nada encontrado"));
        const DisplayItem *total = itemWithText(page, QStringLiteral("Total"));
        ASSERT_NE(total, nullptr) << rowCount << " rows";
        if (rowCount == 0) {
            ASSERT_NE(message, nullptr);
            // The no-data band takes the first detail line's place, right under the 20 mm header,
            // and its label sits 0.53 mm inside it.
            EXPECT_NEAR(message->box.top(), Margin + 20 + 0.53, Eps);
            // The summary starts after the no-data band's 4.23 mm, and its label is 1 mm inside
            // that.
            EXPECT_NEAR(total->box.top(), Margin + 20 + LineHeight + 1, Eps) << "the summary follows the line";
        } else {
            EXPECT_EQ(message, nullptr) << "printed only without rows";
        }
    }
}

} // namespace
