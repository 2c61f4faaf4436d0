// The chart element: its display items in millimetres (bars proportional to
// their values, whiskers and steps where the values put them, round axis
// ticks), everything inside the element's box at any size, labels that never
// overlap, and the element printed from a band of a real production.
#include "ReportTestSupport.h"

#include "platform/reporting/Chart.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/Report.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>

using namespace platform::reporting;
using namespace reportingtest;

// Named, not anonymous: the suite is also built as one unit.
namespace charttest {

// Tolerance in millimetres for every geometric comparison below, so that rounding in the layout's
// arithmetic does not count as a fault.
constexpr double Eps = 1e-6;
// Stands for a missing value in series, references and fixed ends; the tests expect the layout to
// leave a gap or draw nothing for it.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Where a text item's glyphs fall: its measured width placed by its alignment.
QRectF inked(const Document &document, const DisplayItem &item)
{
    // The font is looked up through the item's resource, which the layout registered in the same
    // document, so the document passed here must be the one the items were laid out into.
    const FontSpec &font = document.font(item.resource);
    const double width = fonts::textWidth(font, item.text);
    // Places the measured width by the alignment. Example: a box from 10 to 40 mm holding a text
    // 12 mm wide starts at 10 when left-aligned, at 28 when right-aligned and at 10 + (30 - 12) /
    // 2 = 19 when centred.
    double left = item.box.left();
    if (item.align == HAlign::Right)
        left = item.box.right() - width;
    else if (item.align == HAlign::Center)
        left = item.box.left() + (item.box.width() - width) / 2;
    // The height is one line of the font, not the box's height, so a box taller than its text does
    // not enlarge the ink.
    return QRectF(left, item.box.top(), width, fonts::lineHeight(font));
}

// Edges that touch count as inside: each side gets Eps of slack.
bool within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - Eps && inner.right() <= outer.right() + Eps
        && inner.top() >= outer.top() - Eps && inner.bottom() <= outer.bottom() + Eps;
}

// A NaN in any of the four values makes the box fail here, so such an item gets its own message
// instead of failing the comparisons in within().
bool finiteBox(const QRectF &box)
{
    return std::isfinite(box.left()) && std::isfinite(box.top()) && std::isfinite(box.width())
        && std::isfinite(box.height());
}

// Every item, with what it draws, inside `box`; texts readable; no two
// texts over each other. Returns the first fault, empty when none.
std::string faults(const Document &document, const std::vector<DisplayItem> &items, const QRectF &box)
{
    // Ink rectangles of the texts checked so far; each new text is compared with all of them.
    std::vector<QRectF> texts;
    for (const DisplayItem &item : items) {
        // Checked before the kind, so no later test sees a box that is not a number.
        if (!finiteBox(item.box))
            return "an item with a box that is not a number";
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            const QRectF ink = inked(document, item);
            // Both the box and the ink must lie inside: a centred or right-aligned text wider than
            // its box can spill its ink past the chart's edge even when the box itself is inside.
            if (!within(item.box, box) || !within(ink, box))
                return "text outside the box: " + item.text.toStdString();
            if (ink.width() > item.box.width() + Eps)
                return "text wider than its box: " + item.text.toStdString();
            // Readable means at least 6 pt, however small the font the spec asks for; a test below
            // asks for 4 pt on purpose.
            if (document.font(item.resource).pointSize < 6)
                return "text under 6 pt: " + item.text.toStdString();
            for (const QRectF &other : texts) {
                // Only an overlap with both width and height above Eps counts, so texts that
                // merely share an edge, such as rows stacked one on the next, pass.
                if (ink.intersected(other).width() > Eps && ink.intersected(other).height() > Eps)
                    return "texts over each other: " + item.text.toStdString();
            }
            texts.push_back(ink);
            break;
        }
        case DisplayItem::Kind::Line:
            // A line's box runs from its start to its end point and may have negative width or
            // height, so both end points are tested with contains() instead of within(), which
            // reads left() and right() as given.
            if (!box.adjusted(-Eps, -Eps, Eps, Eps).contains(item.box.topLeft())
                || !box.adjusted(-Eps, -Eps, Eps, Eps).contains(item.box.bottomRight()))
                return "line outside the box";
            break;
        case DisplayItem::Kind::Rect:
        // Images are held to the same rules as rectangles.
        case DisplayItem::Kind::Image:
            // A negative size would make within() compare the wrong edges, so it is rejected
            // first.
            if (item.box.width() < -Eps || item.box.height() < -Eps)
                return "a rectangle of negative size";
            if (!within(item.box, box))
                return "rectangle outside the box";
            break;
        }
    }
    // An empty string means no fault; the tests compare the result with "".
    return {};
}

// Returns pointers into `items`, valid only while that vector lives unchanged; the tests keep it
// alive in a Laid.
std::vector<const DisplayItem *> ofKind(const std::vector<DisplayItem> &items, DisplayItem::Kind kind)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : items) {
        if (item.kind == kind)
            found.push_back(&item);
    }
    return found;
}

// Picks rectangles whose fill equals the colour exactly, alpha included, in the order the layout
// emitted them. Legend swatches share the series' colours, which is why several tests turn the
// legend off before counting.
std::vector<const DisplayItem *> filled(const std::vector<DisplayItem> &items, const QColor &color)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : items) {
        if (item.kind == DisplayItem::Kind::Rect && item.fill == color.rgba())
            found.push_back(&item);
    }
    return found;
}

// Lines of one colour at least `length` mm long (legend samples are short).
std::vector<const DisplayItem *> linesOf(
    const std::vector<DisplayItem> &items, const QColor &color, double length = 0)
{
    // Length is measured along the segment with hypot, so horizontal, vertical and sloping lines
    // are compared alike. With the default 0 every line of the colour qualifies.
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : items) {
        if (item.kind == DisplayItem::Kind::Line && item.color == color.rgba()
            && std::hypot(item.box.width(), item.box.height()) >= length - Eps)
            found.push_back(&item);
    }
    return found;
}

// The first text item with exactly this text, or null. A shortened name ending in an ellipsis does
// not match its full text.
const DisplayItem *textItem(const std::vector<DisplayItem> &items, const QString &text)
{
    for (const DisplayItem &item : items) {
        if (item.kind == DisplayItem::Kind::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

// Every text in emission order; used to look for tick labels by their printed form.
QStringList textsOf(const std::vector<DisplayItem> &items)
{
    QStringList out;
    for (const DisplayItem &item : items) {
        if (item.kind == DisplayItem::Kind::Text)
            out << item.text;
    }
    return out;
}

// Series and reference colours, each distinct from the others, so that filled() and linesOf() can
// tell the series apart.
const QColor Green(0x3a, 0x8a, 0x3a);
const QColor Red(0xc0, 0x30, 0x30);
const QColor Blue(0x20, 0x60, 0xa0);
const QColor Grey(0x60, 0x60, 0x60);

// A histogram of readings split by result.
ChartSpec histogram()
{
    ChartSpec spec;
    spec.type = ChartSpec::Type::Columns;
    spec.title = QStringLiteral("Distribuição do pH");
    spec.categories
        = QStringList { QStringLiteral("5,4"), QStringLiteral("5,5"), QStringLiteral("5,6"), QStringLiteral("5,7"),
              QStringLiteral("5,8"), QStringLiteral("5,9"), QStringLiteral("6,0"), QStringLiteral("6,1") };
    // Two series stacked over the same eight categories; each category has a value in both.
    spec.series = { { QStringLiteral("Conforme"), Green, { 4, 20, 35, 28, 12, 5, 0, 0 } },
        { QStringLiteral("Não conforme"), Red, { 0, 0, 0, 0, 1, 3, 6, 2 } } };
    // One label per category, equal to its stack's total, for example 12 + 1 = 13 at "5,8" and 5 +
    // 3 = 8 at "5,9".
    spec.valueLabels = QStringList { "4", "20", "35", "28", "13", "8", "6", "2" };
    spec.valueAxisTitle = QStringLiteral("Leituras");
    spec.categoryAxisTitle = QStringLiteral("pH");
    return spec;
}

// Shares of non-conforming halves per lot with their intervals.
ChartSpec lots()
{
    ChartSpec spec;
    spec.type = ChartSpec::Type::Bars;
    spec.title = QStringLiteral("Não conformes por lote");
    spec.categories = QStringList { QStringLiteral("Lote 12"), QStringLiteral("Lote 7"), QStringLiteral("Lote 3") };
    // One series, so the legend stays off by the rule tested below.
    spec.series = { { QStringLiteral("Não conformes"), Red, { 10, 20, 40 } } };
    // One interval per category, in the units of the values: each bar's value lies between its low
    // and high, for example 10 within 5 .. 15.
    spec.intervals = { { 5, 15 }, { 12, 30 }, { 20, 60 } };
    // Each label shows a share and the counts it was taken from, for example 3 of 30 is 10 %.
    spec.valueLabels
        = QStringList { QStringLiteral("10 % (3/30)"), QStringLiteral("20 % (12/60)"), QStringLiteral("40 % (2/5)") };
    spec.valueSuffix = QStringLiteral(" %");
    spec.valueAxisTitle = QStringLiteral("Meias-carcaças não conformes");
    spec.categoryAxisTitle = QStringLiteral("Lote");
    return spec;
}

// A p-chart: daily shares, a centre line and limits that step with each day.
ChartSpec pChart()
{
    ChartSpec spec;
    spec.type = ChartSpec::Type::Line;
    spec.title = QStringLiteral("Não conformes por dia");
    spec.categories = QStringList { "01/12", "02/12", "03/12", "04/12", "05/12" };
    // The third day is missing, which should split the line into two pieces.
    spec.series = { { QStringLiteral("Fração"), Blue, { 1, 2, NaN, 4, 5 } } };
    // The third field is the dashed flag, as the tests below check: the mean is solid and the
    // limit dashed. The mean has a single value, drawn as one level across the whole plot; the
    // limit has one value per day, with the fourth missing.
    spec.references = { { QStringLiteral("Média"), Grey, false, { 3 } },
        { QStringLiteral("Limite superior"), Red, true, { 3, 3, 4, NaN, 5 } } };
    // One flag per category: only the fifth day is marked and is drawn in markColor instead of the
    // series colour.
    spec.marked = { false, false, false, false, true };
    spec.markColor = QColor(0xc0, 0x00, 0x00);
    spec.valueSuffix = QStringLiteral(" %");
    return spec;
}

// Lays out one spec in one box and keeps the document that holds the fonts the items refer to.
struct Laid
{
    // Declared before `items`, so it is constructed first: members are initialised in declaration
    // order, and layout() writes into it.
    Document document;
    std::vector<DisplayItem> items;
    Laid(const ChartSpec &spec, const QRectF &box)
        : items(charts::layout(spec, box, document))
    { }
};

TEST(ChartTest, TicksAreRoundNumbersCoveringTheRange)
{
    struct Row
    {
        double low, high;
        std::vector<double> ticks;
    };
    // Each row gives a data range and the ticks expected for it: a round step, a first tick at or
    // below the low end and a last tick at or above the high end. Example: 0 .. 0.37 takes a step
    // of 0.1 and stops at 0.4; -3 .. 12 takes a step of 2.5 from -5 to 12.5.
    const Row rows[] = {
        { 0, 0.37, { 0, 0.1, 0.2, 0.3, 0.4 } },
        { 0, 1, { 0, 0.2, 0.4, 0.6, 0.8, 1 } },
        { 0, 7, { 0, 1, 2, 3, 4, 5, 6, 7 } }, // eight ticks, still a step of 1
        { 0, 37, { 0, 10, 20, 30, 40 } },
        { 0, 100, { 0, 20, 40, 60, 80, 100 } },
        { 5.42, 6.31, { 5.4, 5.6, 5.8, 6.0, 6.2, 6.4 } }, // pH readings
        { -3, 12, { -5, -2.5, 0, 2.5, 5, 7.5, 10, 12.5 } }, // the 2.5 step
        { 0, 240000, { 0, 50000, 100000, 150000, 200000, 250000 } },
        { 0.003, 0.0041, { 0.003, 0.0032, 0.0034, 0.0036, 0.0038, 0.004, 0.0042 } },
    };
    for (const Row &row : rows) {
        // The ticks must match within 1e-12, and must also print the same as the expected decimal,
        // so that no label carries a trailing error digit.
        const std::vector<double> ticks = charts::niceTicks(row.low, row.high);
        ASSERT_EQ(ticks.size(), row.ticks.size()) << row.low << ".." << row.high;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], row.ticks[i], 1e-12) << row.low << ".." << row.high;
        // Exact decimals: a tick prints as the number it stands for.
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(formatFloat(QStringLiteral("0.####"), ticks[i], DisplayLocale::brazilian()),
                formatPlain(row.ticks[i], DisplayLocale::brazilian()));
    }
}

TEST(ChartTest, TickLabelsOfTheValueAxisUseTheFormatAndSuffix)
{
    ChartSpec spec;
    spec.type = ChartSpec::Type::Columns;
    spec.categories = QStringList { "a", "b" };
    spec.series = { { "s", Blue, { 0.12, 0.37 } } };
    // With 0.12 and 0.37 the axis is 0 .. 0.4 in steps of 0.1, as in the first row of the tick
    // table; the "0.0" format then prints each tick with one decimal.
    spec.valueFormat = QStringLiteral("0.0");
    spec.valueSuffix = QStringLiteral(" %");
    const Laid laid(spec, QRectF(10, 20, 120, 80));
    const QStringList texts = textsOf(laid.items);
    // The default notation writes a decimal comma, and the suffix follows the number.
    for (const char *tick : { "0,0 %", "0,1 %", "0,2 %", "0,3 %", "0,4 %" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(tick))) << tick << " in " << texts.join('|').toStdString();
    // The axis stops at 0.4, the first round value at or above 0.37, so 0.5 never appears.
    EXPECT_FALSE(texts.contains(QStringLiteral("0,5 %")));
}

TEST(ChartTest, AChartInAReportWritesNumbersInTheReportsNotation)
{
    Report report;
    // Starts from the Brazilian notation and swaps its separators, so that the report's notation
    // differs from the default in a way the labels show.
    DisplayLocale english = DisplayLocale::brazilian();
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    report.setDisplayLocale(english);
    report.summary().setHeight(60);
    ChartSpec spec;
    spec.categories = QStringList { "a", "b" };
    spec.series = { { "s", Blue, { 0.12, 0.37 } } };
    report.summary().addChart({ 0, 0, 120, 60 }).setSpec(spec);
    const auto document = report.produce();
    // The tick 0.1 of the axis 0 .. 0.4 is found written with the report's point and not with the
    // default comma.
    EXPECT_TRUE(itemWithText(document->page(0), QStringLiteral("0.1")));
    EXPECT_FALSE(itemWithText(document->page(0), QStringLiteral("0,1")));
}

TEST(ChartTest, NothingLeavesTheBoxAtAnySize)
{
    const std::vector<ChartSpec> specs = { histogram(), lots(), pChart() };
    // From a wide page down to half a millimetre and a box of zero width, plus a strip and a
    // column, where at most parts of the chart can fit.
    const QSizeF sizes[] = {
        { 270, 120 },
        { 130, 80 },
        { 80, 45 },
        { 45, 30 },
        { 25, 18 },
        { 12, 8 },
        { 5, 5 },
        { 2, 2 },
        { 0.5, 0.5 },
        { 300, 12 }, // a strip
        { 14, 250 }, // a column
        { 0, 40 },
    };
    // Taken by value, because the font is changed for each spec.
    for (ChartSpec spec : specs) {
        // 4 pt is below the 6 pt that faults() accepts, so the layout must enlarge its texts or
        // leave them out.
        spec.font = FontSpec::arial(4); // asks for less than readable
        for (const QSizeF &size : sizes) {
            // An origin that is not whole and not zero, so that positions wrongly relative to the
            // page rather than the box would show.
            const QRectF box(QPointF(17.5, 31.25), size);
            const Laid laid(spec, box);
            EXPECT_EQ(faults(laid.document, laid.items, box), "")
                << int(spec.type) << " in " << size.width() << "x" << size.height();
        }
    }
}

// Odd shapes of data a summary can produce (one category, hundreds, long
// names, negative and missing values, fixed ends that cut the data), from a
// fixed seed so that a failure repeats.
TEST(ChartTest, GeneratedChartsKeepEverythingInsideAndApart)
{
    // A fixed seed, and one engine shared by both helpers: every draw depends on all the draws
    // before it, so adding or moving a draw changes every later round.
    std::mt19937 random(20261217);
    const auto uniform
        = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const auto whole = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const QString words[] = { "Lote", "Câmara 3", "Macho inteiro", "Vaca", "Exportação UE", "Habilitação China e Chile",
        "x", "Novilha precoce de terminação intensiva em confinamento" };
    // Each round builds one random spec and checks it at once.
    for (int round = 0; round < 400; ++round) {
        ChartSpec spec;
        // Picks one of the first three values of the enumeration.
        spec.type = ChartSpec::Type(whole(0, 2));
        // A title in three rounds out of four.
        spec.title = whole(0, 3) ? words[whole(0, 7)] : QString();
        spec.valueAxisTitle = whole(0, 1) ? words[whole(0, 7)] : QString();
        spec.categoryAxisTitle = whole(0, 1) ? words[whole(0, 7)] : QString();
        spec.emptyText = QStringLiteral("Sem dados");
        spec.valueSuffix = whole(0, 1) ? QStringLiteral(" %") : QString();
        spec.font = FontSpec::arial(whole(5, 12));
        // Three rounds in four have 1 to 12 categories; the rest have 0 to 200, which covers empty
        // charts and crowded ones.
        const int count = whole(0, 3) ? whole(1, 12) : whole(0, 200);
        // Values anywhere from ten-thousandths to millions.
        const double scale = std::pow(10.0, whole(-4, 6));
        // Zero series is possible, which gives the empty chart.
        const int seriesCount = whole(0, 3);
        for (int s = 0; s < seriesCount; ++s) {
            ChartSeries series;
            series.name = words[whole(0, 7)];
            // One series in five gets an invalid colour, which the layout replaces with a default.
            series.color = whole(0, 4) ? QColor(whole(0, 255), whole(0, 255), whole(0, 255)) : QColor();
            for (int i = 0; i < count; ++i)
                series.values.push_back(whole(0, 9) == 0 ? NaN : uniform(whole(0, 5) ? 0 : -0.5, 1) * scale);
            spec.series.push_back(series);
        }
        for (int i = 0; i < count; ++i) {
            spec.categories << words[whole(0, 7)] + QString::number(i);
            // Intervals only for horizontal bars, one per category, with a high at most half a
            // scale above the low.
            if (spec.type == ChartSpec::Type::Bars) {
                const double low = uniform(0, 1) * scale;
                spec.intervals.push_back({ low, low + uniform(0, 0.5) * scale });
            }
            // A label for each category with probability one half, so the label list is usually
            // shorter than the categories and does not line up with them.
            if (spec.type != ChartSpec::Type::Line && whole(0, 1))
                spec.valueLabels << QStringLiteral("%1 (%2)").arg(i).arg(whole(0, 99999));
            // About one category in seven is marked.
            spec.marked.push_back(whole(0, 6) == 0);
        }
        if (spec.type == ChartSpec::Type::Line) {
            const int references = whole(0, 2);
            for (int r = 0; r < references; ++r) {
                ChartReference reference;
                reference.name = words[whole(0, 7)];
                reference.dashed = whole(0, 1);
                // A reference has either one value or one per category.
                const int values = whole(0, 1) ? 1 : count;
                for (int i = 0; i < values; ++i)
                    reference.values.push_back(whole(0, 9) == 0 ? NaN : uniform(0, 1.2) * scale);
                spec.references.push_back(reference);
            }
        }
        // Fixed ends in one round out of six each; their ranges overlap, so a round can ask for a
        // minimum above its maximum.
        if (whole(0, 5) == 0)
            spec.valueMin = uniform(-0.2, 0.5) * scale;
        if (whole(0, 5) == 0)
            spec.valueMax = uniform(0.3, 1.2) * scale;
        // Three boxes in four are a usable size; the rest are under 20 by 15 mm.
        const QRectF box(uniform(0, 50), uniform(0, 50), whole(0, 3) ? uniform(20, 280) : uniform(0, 20),
            whole(0, 3) ? uniform(15, 190) : uniform(0, 15));
        const Laid laid(spec, box);
        // ASSERT stops at the first failing round; the message names the round and the spec's
        // shape.
        ASSERT_EQ(faults(laid.document, laid.items, box), "")
            << "round " << round << ": type " << int(spec.type) << ", " << count << " categories, " << seriesCount
            << " series, box " << box.width() << "x" << box.height() << ", font " << spec.font.pointSize;
    }
}

TEST(ChartTest, ColumnsStackTheSeriesWithHeightsProportionalToTheValues)
{
    ChartSpec spec;
    spec.type = ChartSpec::Type::Columns;
    spec.categories = QStringList { "A", "B", "C" };
    // A has 1 and 1, B has 2 and 0, C is missing its lower value and has 3 on top.
    spec.series = { { "baixo", Green, { 1, 2, NaN } }, { "alto", Red, { 1, 0, 3 } } };
    spec.legend = false; // its swatches are rectangles of the series' colours too
    const Laid laid(spec, QRectF(0, 0, 150, 90));
    EXPECT_EQ(faults(laid.document, laid.items, QRectF(0, 0, 150, 90)), "");
    const auto low = filled(laid.items, Green);
    const auto high = filled(laid.items, Red);
    // No rectangle for a missing value or a zero.
    ASSERT_EQ(low.size(), 2u);
    ASSERT_EQ(high.size(), 2u);
    // Green A stands for one unit, so every other height is a multiple of it.
    const double perUnit = low[0]->box.height(); // A's 1
    EXPECT_GT(perUnit, 0);
    EXPECT_NEAR(low[1]->box.height(), 2 * perUnit, Eps); // B's 2
    EXPECT_NEAR(high[0]->box.height(), perUnit, Eps); // A's 1 on top of A's 1
    EXPECT_NEAR(high[1]->box.height(), 3 * perUnit, Eps); // C's 3
    EXPECT_NEAR(high[0]->box.bottom(), low[0]->box.top(), Eps);
    // With no green value at C, the red column starts on the base line instead of on a rectangle.
    EXPECT_NEAR(high[1]->box.bottom(), low[0]->box.bottom(), Eps); // C stands on the base line
    // Left to right in the order of the categories, equally spaced and wide.
    EXPECT_LT(low[0]->box.right(), low[1]->box.left());
    // A to B equals B to C: the step between columns is constant.
    EXPECT_NEAR(low[1]->box.left() - low[0]->box.left(), high[1]->box.left() - low[1]->box.left(), Eps);
    EXPECT_NEAR(low[0]->box.width(), high[1]->box.width(), Eps);
    // The axis reaches the tallest stack at a round value: 0 .. 3 in steps of 0.5.
    const QStringList texts = textsOf(laid.items);
    EXPECT_TRUE(texts.contains("3")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("0,5"));
    EXPECT_FALSE(texts.contains("3,5"));
}

TEST(ChartTest, ColumnLabelsStandAboveTheirColumnsWhenTheyFit)
{
    // A copy of the histogram with the legend off, so that the green rectangles are only columns.
    ChartSpec spec = histogram();
    spec.legend = false;
    // Texts no tick label has.
    for (QString &label : spec.valueLabels)
        label = QStringLiteral("(%1)").arg(label);
    {
        // The first four green values (4, 20, 35, 28) are nonzero and their red values are 0, so
        // the first four green rectangles are those categories' whole stacks and their labels sit
        // on their tops.
        const Laid laid(spec, QRectF(0, 0, 200, 100));
        const auto columns = filled(laid.items, Green);
        for (int i = 0; i < 4; ++i) {
            const DisplayItem *label = textItem(laid.items, spec.valueLabels.at(i));
            ASSERT_TRUE(label) << i;
            const QRectF ink = inked(laid.document, *label);
            // The label's ink rests on the column's top and is centred over it, within a hundredth
            // of a millimetre.
            EXPECT_NEAR(ink.bottom(), columns[size_t(i)]->box.top(), 0.01) << i;
            EXPECT_NEAR(ink.center().x(), columns[size_t(i)]->box.center().x(), 0.01) << i;
        }
    }
    {
        // Columns narrower than "35": none, rather than some.
        const Laid laid(spec, QRectF(0, 0, 40, 60));
        for (const QString &label : spec.valueLabels)
            EXPECT_FALSE(textItem(laid.items, label)) << label.toStdString();
    }
}

TEST(ChartTest, BarsRunTopToBottomWithLengthsProportionalToTheValues)
{
    const ChartSpec spec = lots();
    const QRectF box(10, 10, 160, 60);
    const Laid laid(spec, box);
    EXPECT_EQ(faults(laid.document, laid.items, box), "");
    // One red rectangle per lot, in the order of the categories.
    const auto bars = filled(laid.items, Red);
    ASSERT_EQ(bars.size(), 3u);
    const double base = bars[0]->box.left();
    // The first bar stands for 10, so one unit is a tenth of its width; Lote 3, at 40, must be
    // four times as long.
    const double perUnit = bars[0]->box.width() / 10;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(bars[i]->box.left(), base, Eps);
        EXPECT_NEAR(bars[i]->box.width(), spec.series[0].values[i] * perUnit, Eps) << i;
        if (i > 0) {
            // Each bar lies wholly below the one before it.
            EXPECT_GT(bars[i]->box.top(), bars[i - 1]->box.bottom()) << "categories top to bottom";
        }
    }
    // The whiskers: a line from low to high through the bar's middle, an end
    // tick at each end.
    const auto whiskers = linesOf(laid.items, QColor(0x20, 0x20, 0x20));
    ASSERT_EQ(whiskers.size(), 9u);
    for (size_t i = 0; i < 3; ++i) {
        const DisplayItem &bar = *bars[i];
        const DisplayItem &along = *whiskers[3 * i];
        // The whisker uses the bars' scale: Lote 7 runs from 12 to 30 units right of the base.
        EXPECT_NEAR(along.box.left(), base + spec.intervals[i].low * perUnit, Eps) << i;
        EXPECT_NEAR(along.box.right(), base + spec.intervals[i].high * perUnit, Eps) << i;
        EXPECT_NEAR(along.box.top(), bar.box.center().y(), Eps);
        EXPECT_NEAR(along.box.height(), 0, Eps);
        for (size_t end = 1; end <= 2; ++end) {
            const DisplayItem &tick = *whiskers[3 * i + end];
            EXPECT_NEAR(tick.box.width(), 0, Eps);
            EXPECT_NEAR(tick.box.center().y(), bar.box.center().y(), Eps);
            EXPECT_NEAR(tick.box.left(), end == 1 ? along.box.left() : along.box.right(), Eps);
        }
        // The text at the end of the bar or of the whisker, whichever is further.
        const DisplayItem *label = textItem(laid.items, spec.valueLabels.at(int(i)));
        ASSERT_TRUE(label) << i;
        const QRectF ink = inked(laid.document, *label);
        // Lote 7's whisker reaches 30 while its bar stops at 20, so its label follows the
        // whisker's end; the label starts within 2 mm past that end.
        EXPECT_GT(ink.left(), std::max(bar.box.right(), along.box.right()));
        EXPECT_LT(ink.left(), std::max(bar.box.right(), along.box.right()) + 2);
        EXPECT_NEAR(ink.center().y(), bar.box.center().y(), 0.01);
        // The category's name left of its bar, on its row.
        const DisplayItem *name = textItem(laid.items, spec.categories.at(int(i)));
        ASSERT_TRUE(name);
        // The category name ends at or before the bars' common base.
        EXPECT_LE(inked(laid.document, *name).right(), base);
        EXPECT_NEAR(inked(laid.document, *name).center().y(), bar.box.center().y(), 0.01);
    }
}

TEST(ChartTest, LongCategoryNamesOfBarsAreShortenedToAThirdOfTheWidth)
{
    ChartSpec spec = lots();
    // A name far longer than a third of the chart's 100 mm width.
    spec.categories[1] = QStringLiteral("Câmara fria 4 (antiga câmara de resfriamento do lado norte)");
    const QRectF box(0, 0, 100, 50);
    const Laid laid(spec, box);
    EXPECT_EQ(faults(laid.document, laid.items, box), "");
    bool shortened = false;
    for (const DisplayItem &item : laid.items) {
        if (item.kind == DisplayItem::Kind::Text && item.text.startsWith(QStringLiteral("Câmara fria"))) {
            shortened = true;
            // Shortened names end with the ellipsis character.
            EXPECT_TRUE(item.text.endsWith(QChar(0x2026))) << item.text.toStdString();
            // A third of the width, with a little slack: at most 35 mm here.
            EXPECT_LE(inked(laid.document, item).width(), 0.35 * box.width() + Eps);
        }
    }
    EXPECT_TRUE(shortened);
    // A name that fits stays whole, so textItem() finds its full text.
    EXPECT_TRUE(textItem(laid.items, QStringLiteral("Lote 12"))); // short names stay whole
}

TEST(ChartTest, LinesJoinNeighbouringValuesAndLeaveGapsAtMissingOnes)
{
    const ChartSpec spec = pChart();
    const QRectF box(0, 0, 150, 80);
    const Laid laid(spec, box);
    EXPECT_EQ(faults(laid.document, laid.items, box), "");
    // 1-2 and 4-5 joined; nothing reaches the missing third day.
    const auto segments = linesOf(laid.items, Blue, 10);
    // Only 1–2 and 4–5 are joined: the missing third value ends the first piece and starts the
    // second, and leaves nothing drawn between 2 and 4.
    ASSERT_EQ(segments.size(), 2u);
    const auto points = filled(laid.items, Blue);
    // Points for the values 1, 2 and 4; the fifth, being marked, is drawn in the mark colour
    // instead.
    ASSERT_EQ(points.size(), 3u); // the fifth is marked
    const auto marked = filled(laid.items, spec.markColor);
    ASSERT_EQ(marked.size(), 1u);
    // The marked point is larger than the plain ones.
    EXPECT_GT(marked[0]->box.width(), points[0]->box.width());
    EXPECT_NEAR(segments[0]->box.topLeft().x(), points[0]->box.center().x(), Eps);
    EXPECT_NEAR(segments[0]->box.topLeft().y(), points[0]->box.center().y(), Eps);
    EXPECT_NEAR(segments[0]->box.bottomRight().x(), points[1]->box.center().x(), Eps);
    EXPECT_NEAR(segments[1]->box.topLeft().x(), points[2]->box.center().x(), Eps);
    EXPECT_NEAR(segments[1]->box.bottomRight().x(), marked[0]->box.center().x(), Eps);
    EXPECT_NEAR(segments[1]->box.bottomRight().y(), marked[0]->box.center().y(), Eps);
    // Values in proportion: 1, 2, 4 and 5 on one straight scale.
    const double perUnit = points[0]->box.center().y() - points[1]->box.center().y();
    EXPECT_GT(perUnit, 0);
    // 4 stands 3 units above 1 and 5 stands 4 units above it, so all points lie on one linear
    // scale.
    EXPECT_NEAR(points[0]->box.center().y() - points[2]->box.center().y(), 3 * perUnit, Eps);
    EXPECT_NEAR(points[0]->box.center().y() - marked[0]->box.center().y(), 4 * perUnit, Eps);
}

TEST(ChartTest, ReferencesAreStraightLinesOrStepsOverEachCategorysSlot)
{
    const ChartSpec spec = pChart();
    const QRectF box(0, 0, 150, 80);
    const Laid laid(spec, box);
    const auto points = filled(laid.items, Blue);
    ASSERT_EQ(points.size(), 3u);
    // The distance between neighbouring category centres; each category owns a slot of this width
    // around its centre.
    const double slot = points[1]->box.center().x() - points[0]->box.center().x();
    const double firstCentre = points[0]->box.center().x();
    const double perUnit = points[0]->box.center().y() - points[1]->box.center().y(); // values 1 and 2
    // Converts a value to its y position, using value 1's point as the origin and perUnit as the
    // scale.
    const auto yOf = [&](double v) { return points[0]->box.center().y() - (v - 1) * perUnit; };

    // The mean: one solid line across the plot at 3.
    const auto mean = linesOf(laid.items, Grey, 10);
    ASSERT_EQ(mean.size(), 1u);
    EXPECT_FALSE(mean[0]->dashed);
    EXPECT_NEAR(mean[0]->box.top(), yOf(3), Eps);
    EXPECT_NEAR(mean[0]->box.height(), 0, Eps);
    EXPECT_NEAR(mean[0]->box.left(), firstCentre - slot / 2, Eps);
    // Five slots, from the left edge of the first slot to the right edge of the fifth.
    EXPECT_NEAR(mean[0]->box.right(), firstCentre + 4.5 * slot, Eps);

    // The limit: dashed, a level over each day's slot (none on the fourth),
    // a riser where the level changes between neighbouring days.
    std::vector<const DisplayItem *> levels, risers;
    for (const DisplayItem *item : linesOf(laid.items, Red)) {
        // Every red line is dashed, legend sample included.
        EXPECT_TRUE(item->dashed);
        // Horizontal lines wider than half a slot are levels and vertical ones are risers; a short
        // legend sample is neither.
        if (std::abs(item->box.height()) < Eps && std::abs(item->box.width()) > slot / 2)
            levels.push_back(item);
        else if (std::abs(item->box.width()) < Eps)
            risers.push_back(item);
    }
    // Derived from the limit's values 3, 3, 4, missing, 5: the fourth day has no level.
    const std::vector<std::pair<int, double>> expected = { { 0, 3 }, { 1, 3 }, { 2, 4 }, { 4, 5 } };
    ASSERT_EQ(levels.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const auto [day, value] = expected[k];
        EXPECT_NEAR(levels[k]->box.left(), firstCentre + (day - 0.5) * slot, Eps) << day;
        EXPECT_NEAR(levels[k]->box.right(), firstCentre + (day + 0.5) * slot, Eps) << day;
        EXPECT_NEAR(levels[k]->box.top(), yOf(value), Eps) << day;
    }
    // 3 to 3 needs no riser, 3 to 4 needs one, and a missing value on either side needs none, so
    // exactly one remains, at the edge between the second and third slots.
    ASSERT_EQ(risers.size(), 1u); // 3 -> 4 between the second and third days
    EXPECT_NEAR(risers[0]->box.left(), firstCentre + 1.5 * slot, Eps);
    EXPECT_NEAR(std::min(risers[0]->box.top(), risers[0]->box.bottom()), yOf(4), Eps);
    EXPECT_NEAR(std::max(risers[0]->box.top(), risers[0]->box.bottom()), yOf(3), Eps);
}

TEST(ChartTest, TheLegendNamesSeriesAndReferencesOnlyWhenThereIsMoreThanOne)
{
    {
        const Laid laid(pChart(), QRectF(0, 0, 150, 80));
        // One series and two references make three entries, so the legend names them all.
        for (const char *name : { "Fração", "Média", "Limite superior" })
            EXPECT_TRUE(textItem(laid.items, QString::fromUtf8(name))) << name;
    }
    {
        const Laid laid(histogram(), QRectF(0, 0, 150, 80));
        EXPECT_TRUE(textItem(laid.items, QStringLiteral("Não conforme")));
        EXPECT_TRUE(textItem(laid.items, QStringLiteral("Conforme")));
    }
    {
        ChartSpec spec = histogram();
        // One series left and no references: the legend is left out, so the series name does not
        // appear.
        spec.series.pop_back();
        const Laid laid(spec, QRectF(0, 0, 150, 80));
        EXPECT_FALSE(textItem(laid.items, QStringLiteral("Conforme")));
    }
    {
        ChartSpec spec = histogram();
        // Two series, but the legend is turned off.
        spec.legend = false;
        const Laid laid(spec, QRectF(0, 0, 150, 80));
        EXPECT_FALSE(textItem(laid.items, QStringLiteral("Conforme")));
    }
}

TEST(ChartTest, ManyCategoriesAreLabelledEveryNthWithoutOverlap)
{
    ChartSpec spec;
    spec.type = ChartSpec::Type::Line;
    // Sixty categories, far more than fit side by side in the narrower boxes.
    for (int day = 1; day <= 60; ++day) {
        spec.categories << QStringLiteral("%1/11").arg(day, 2, 10, QLatin1Char('0'));
    }
    std::vector<double> values;
    for (int day = 1; day <= 60; ++day)
        values.push_back(day % 7);
    spec.series = { { "s", Blue, values } };
    for (const double width : { 260.0, 120.0, 60.0 }) {
        const QRectF box(0, 0, width, 60);
        const Laid laid(spec, box);
        EXPECT_EQ(faults(laid.document, laid.items, box), "") << width;
        std::vector<int> shown;
        for (int day = 0; day < 60; ++day) {
            // Collects the indices whose name is shown.
            if (textItem(laid.items, spec.categories.at(day)))
                shown.push_back(day);
        }
        ASSERT_GE(shown.size(), 2u) << width;
        EXPECT_LT(shown.size(), 60u) << width;
        // Labelling starts at the first category.
        EXPECT_EQ(shown.front(), 0);
        // The step between shown names; every later gap must equal it.
        const int every = shown[1] - shown[0];
        for (size_t k = 1; k < shown.size(); ++k)
            EXPECT_EQ(shown[k] - shown[k - 1], every) << width;
        // No gap wider than the step remains at the end. Example: a step of 5 shows 0, 5, … 55,
        // and 55 + 5 = 60 > 59.
        EXPECT_GT(shown.back() + every, 59) << "every n-th up to the end";
    }
}

TEST(ChartTest, AnEmptyChartShowsItsFrameTitleAndText)
{
    ChartSpec noCategories = histogram();
    // Three ways to have nothing to draw: no categories, every value missing, and no series.
    noCategories.categories.clear();
    ChartSpec noValues = pChart();
    noValues.series[0].values = { NaN, NaN, NaN, NaN, NaN };
    ChartSpec noSeries = lots();
    noSeries.series.clear();
    for (ChartSpec spec : { noCategories, noValues, noSeries }) {
        spec.emptyText = QStringLiteral("Sem leituras no período");
        const QRectF box(20, 30, 120, 60);
        const Laid laid(spec, box);
        EXPECT_EQ(faults(laid.document, laid.items, box), "");
        // An empty chart is exactly three items: the frame, the title and the empty text, in that
        // order.
        ASSERT_EQ(laid.items.size(), 3u) << int(spec.type);
        EXPECT_EQ(laid.items[0].kind, DisplayItem::Kind::Rect);
        EXPECT_NEAR(laid.items[0].box.center().x(), box.center().x(), Eps);
        // The frame's width may differ from the box's by up to 0.2 mm.
        EXPECT_NEAR(laid.items[0].box.width(), box.width(), 0.2);
        EXPECT_EQ(laid.items[1].text, spec.title);
        EXPECT_TRUE(laid.document.font(laid.items[1].resource).bold);
        const DisplayItem &empty = laid.items[2];
        EXPECT_EQ(empty.text, spec.emptyText);
        EXPECT_NEAR(inked(laid.document, empty).center().x(), box.center().x(), Eps);
        // The empty text sits below the title and is centred in the box.
        EXPECT_GT(empty.box.top(), laid.items[1].box.bottom());
    }
}

TEST(ChartTest, AllValuesEqualOrZeroGiveAScaleAndNoEmptyBoxes)
{
    struct Row
    {
        ChartSpec::Type type;
        std::vector<double> values;
    };
    // Zero everywhere, one value everywhere, mixed signs, values close to the smallest doubles, a
    // wide spread and values so large that no tick label can fit.
    const Row rows[] = {
        { ChartSpec::Type::Columns, { 0, 0, 0 } },
        { ChartSpec::Type::Bars, { 0, 0, 0 } },
        { ChartSpec::Type::Line, { 5.6, 5.6, 5.6 } },
        { ChartSpec::Type::Line, { 0, 0, 0 } },
        { ChartSpec::Type::Columns, { -2, 3, -1 } },
        { ChartSpec::Type::Line, { 1e-300, 2e-300, NaN } },
        { ChartSpec::Type::Columns, { 240000, 120000, 1 } },
        { ChartSpec::Type::Columns, { 1e300, 1e300, 1 } }, // tick labels 301 digits wide: no room for them
    };
    for (const Row &row : rows) {
        ChartSpec spec;
        spec.type = row.type;
        spec.categories = QStringList { "a", "b", "c" };
        spec.series = { { "s", Blue, row.values } };
        const QRectF box(0, 0, 100, 50);
        const Laid laid(spec, box);
        EXPECT_EQ(faults(laid.document, laid.items, box), "") << int(row.type) << " " << row.values[0];
        // For the huge values no text has room, so only the other rows must show at least three
        // texts.
        if (row.values[0] < 1e100) {
            EXPECT_GE(ofKind(laid.items, DisplayItem::Kind::Text).size(), 3u) << int(row.type) << " " << row.values[0];
        }
        // At least two lines in every case: the axes.
        EXPECT_GE(ofKind(laid.items, DisplayItem::Kind::Line).size(), 2u) << "the axes";
    }
}

TEST(ChartTest, InvalidSeriesColoursTakeDistinctDefaultColours)
{
    ChartSpec spec = histogram();
    // Both colours invalid, so the layout has to choose both.
    spec.series[0].color = QColor();
    spec.series[1].color = QColor();
    const Laid laid(spec, QRectF(0, 0, 150, 80));
    QList<QRgb> fills;
    for (const DisplayItem &item : laid.items) {
        // Only opaque fills are counted, once each; the columns and the legend swatches then give
        // exactly one colour per series.
        if (item.kind == DisplayItem::Kind::Rect && qAlpha(item.fill) == 255 && !fills.contains(item.fill))
            fills << item.fill;
    }
    EXPECT_EQ(fills.size(), 2) << "two series, two colours";
}

TEST(ChartTest, AChartInABandPrintsAtItsPlaceWithTheDataItsHandlerGives)
{
    Report report;
    // Two detail rows, so the test can tell that the summary's handler runs once, after them.
    MemoryPipeline rows = numberedRows(2);
    report.setPipeline(&rows);
    report.detail().setHeight(5);
    report.detail().addDBText(QStringLiteral("NAME"), { 0, 0, 40, 4 });
    Band &summary = report.summary();
    summary.setHeight(80);
    Label &caption = summary.addLabel(QStringLiteral("Resumo"), { 0, 2, 60, 5 });
    Chart &chart = summary.addChart({ 10, 10, 150, 60 });
    // The chart's top follows the caption's bottom at a 3 mm distance, rather than staying at its
    // designed 10 mm.
    chart.setShiftRelativeTo(&caption, 3);
    int handled = 0;
    // The handler runs when the summary is printed and sets the chart's spec from there.
    summary.setBeforePrint([&] {
        ++handled;
        ChartSpec spec = lots();
        spec.series[0].values = { 5, 10, 20 };
        chart.setSpec(spec);
    });
    // Set before producing; the handler's setSpec() replaces it, so this title must not appear on
    // the page.
    chart.spec().title = QStringLiteral("antes do evento");

    const auto document = report.produce();
    ASSERT_EQ(document->pageCount(), 1);
    const Page &page = document->page(0);
    EXPECT_EQ(handled, 1);
    const double left = report.pageSetup().margins.left();
    const DisplayItem *name = itemWithText(page, QStringLiteral("row 2"));
    const DisplayItem *label = itemWithText(page, QStringLiteral("Resumo"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(label);
    // The box: the designed left, its top 3 mm under the caption's bottom.
    const QRectF box(left + 10, label->box.bottom() + 3, 150, 60);
    std::vector<DisplayItem> chartItems;
    for (const DisplayItem &item : page.items) {
        // Everything from the chart's top down: the detail rows and the caption lie above it.
        if (item.box.top() >= box.top() - Eps)
            chartItems.push_back(item);
    }
    EXPECT_EQ(faults(*document, chartItems, box), "");
    EXPECT_TRUE(itemWithText(page, QStringLiteral("Não conformes por lote")));
    EXPECT_FALSE(itemWithText(page, QStringLiteral("antes do evento")));
    const auto bars = filled(chartItems, Red);
    ASSERT_EQ(bars.size(), 3u);
    // 20 against 5: the handler's values, not the ones from lots().
    EXPECT_NEAR(bars[2]->box.width(), 4 * bars[0]->box.width(), Eps);
    // The frame is the chart's first item and starts at the box's left.
    EXPECT_NEAR(chartItems.front().box.left(), box.left(), 0.2); // the frame

    // Hidden: nothing of it.
    chart.setVisible(false);
    const auto hidden = report.produce();
    EXPECT_FALSE(itemWithText(hidden->page(0), QStringLiteral("Não conformes por lote")));
    // With the chart hidden, no rectangle remains, because nothing else on this page draws one.
    EXPECT_TRUE(itemsOfKind(hidden->page(0), DisplayItem::Kind::Rect).empty());
}

TEST(ChartTest, AChartThatStretchesWithItsBandTakesTheBandsHeight)
{
    Report report;
    Band &summary = report.summary();
    summary.setHeight(30);
    summary.setDynamicHeight(true);
    // A wrapped text, as tall as the band, that grows it past 40 mm.
    Label &notes = summary.addLabel(QString(), { 0, 0, 20, 30 });
    notes.setWordWrap(true);
    QStringList words;
    for (int i = 0; i < 30; ++i)
        words << QStringLiteral("palavra");
    notes.setCaption(words.join(QLatin1Char(' ')));
    Chart &chart = summary.addChart({ 30, 0, 120, 30 });
    // Only with this flag does the chart follow the band's new height instead of keeping its
    // designed 30 mm.
    chart.setStretchWithParent(true);
    chart.setSpec(lots());

    const auto document = report.produce();
    const Page &page = document->page(0);
    const auto texts = itemsOfKind(page, DisplayItem::Kind::Text);
    double bandBottom = 0;
    // The band's bottom is taken from the bottom of the lowest line of wrapped words.
    for (const DisplayItem *item : texts) {
        if (item->text.startsWith(QStringLiteral("palavra")))
            bandBottom = std::max(bandBottom, item->box.bottom());
    }
    const double top = report.pageSetup().margins.top();
    ASSERT_GT(bandBottom - top, 40);
    // The frame, first of the chart's items, spans the band's height.
    const DisplayItem *frame = itemsOfKind(page, DisplayItem::Kind::Rect).front();
    EXPECT_NEAR(frame->box.top(), top, 0.2);
    EXPECT_NEAR(frame->box.bottom(), bandBottom, 0.2);
}

TEST(ChartTest, ChartsOfASubReportKeepTheDataOfTheirOwnRow)
{
    Report report;
    report.summary().setHeight(10);
    report.summary().setDynamicHeight(true);
    SubReport &block = report.summary().addSubReport({ 0, 0, 120, 10 });
    MemoryPipeline rows = numberedRows(2);
    block.report().setPipeline(&rows);
    Band &detail = block.report().detail();
    detail.setHeight(40);
    // The chart fills each 40 mm detail band of the inner report.
    Chart &chart = detail.addChart({ 0, 0, 120, 40 });
    detail.setBeforePrint([&] {
        ChartSpec spec = lots();
        // The row's NAME is read when the handler runs, so each chart's title is the name of the
        // row printed at that moment.
        spec.title = rows.value(QStringLiteral("NAME")).toString();
        chart.setSpec(spec);
    });
    const auto document = report.produce();
    const Page &page = document->page(0);
    const DisplayItem *first = itemWithText(page, QStringLiteral("row 1"));
    const DisplayItem *second = itemWithText(page, QStringLiteral("row 2"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Consecutive rows stand exactly one band height apart, each with its own title.
    EXPECT_NEAR(second->box.top() - first->box.top(), 40, Eps);
}

TEST(ChartTest, TheTextDumpShowsDashedLinesAndBorders)
{
    Document document;
    auto page = std::make_shared<Page>();
    page->number = 1;
    page->paperSize = QSizeF(210, 297);
    DisplayItem solid;
    solid.kind = DisplayItem::Kind::Line;
    // A horizontal line from (20, 40) to (120, 40) in millimetres.
    solid.box = QRectF(QPointF(20, 40), QPointF(120, 40));
    solid.color = qRgb(0xc0, 0, 0);
    solid.penWidth = 0.75f;
    DisplayItem dashed = solid;
    dashed.dashed = true;
    DisplayItem border;
    border.kind = DisplayItem::Kind::Rect;
    border.box = QRectF(10, 10, 20, 5);
    // No colour is set, and the dump prints the pen as #000000.
    border.penWidth = 0.5f;
    border.dashed = true;
    page->items = { solid, dashed, border };
    document.addPage(page);
    const QStringList lines = TextDump::page(document, *page).split('\n', Qt::SkipEmptyParts);
    // A header line and then one line per item, in the order of the items.
    ASSERT_EQ(lines.size(), 4);
    // Coordinates print with two decimals, the pen as its hex colour and its width in points, and
    // " dashed" is added only for dashed items.
    EXPECT_EQ(lines[1], QStringLiteral("line 20.00,40.00 120.00,40.00 pen #c00000 0.75pt"));
    EXPECT_EQ(lines[2], QStringLiteral("line 20.00,40.00 120.00,40.00 pen #c00000 0.75pt dashed"));
    // A rectangle prints its corner, its size and its fill, "none" here.
    EXPECT_EQ(lines[3], QStringLiteral("rect 10.00,10.00 20.00x5.00 pen #000000 0.50pt fill none dashed"));
}

TEST(ChartTest, ADashedLineIsPaintedInDashesOfThreePenWidthsAndGapsOfTwo)
{
    Document document;
    Page page;
    page.paperSize = QSizeF(100, 20);
    DisplayItem line;
    line.kind = DisplayItem::Kind::Line;
    line.box = QRectF(QPointF(10, 10), QPointF(90, 10));
    line.color = qRgb(0, 0, 0);
    // The expected pattern is a dash of three pen widths and a gap of two.
    line.penWidth = 2.0f; // pt: dashes of 6 pt, gaps of 4 pt
    line.dashed = true;
    page.items = { line };
    // Ten pixels per millimetre: the page's 100 by 20 mm fills the 1000 by 200 pixel image.
    const double pxPerMm = 10;
    QImage image(1000, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintPage(painter, document, page, pxPerMm);
    }
    // Along the line: runs of ink and of paper alternate, 3 : 2.
    const double penMm = 2.0 * 25.4 / 72;
    int inkRuns = 0, paperRuns = 0;
    double ink = 0, paper = 0;
    bool wasInk = false;
    // Scans the line's own row, y = 100 px for 10 mm, from 10 to 90 mm, counting where ink and
    // paper start and how many pixels each takes.
    for (int x = 100; x < 900; ++x) {
        // Below mid-grey counts as ink, so antialiased edges split about evenly between ink and
        // paper.
        const bool isInk = qGray(image.pixel(x, 100)) < 128;
        if (isInk && !wasInk)
            ++inkRuns;
        if (!isInk && wasInk)
            ++paperRuns;
        (isInk ? ink : paper) += 1;
        wasInk = isInk;
    }
    // One dash and one gap make five pen widths: 5 × 0.706 × 10 ≈ 35.3 px, so 800 px hold about
    // 22.7 periods.
    const double period = 5 * penMm * pxPerMm;
    EXPECT_NEAR(inkRuns, 800 / period, 1.5);
    // The scan may end inside a dash, leaving one paper run fewer than ink runs.
    EXPECT_GE(paperRuns, inkRuns - 1);
    // Three parts of ink in five: 0.6.
    EXPECT_NEAR(ink / (ink + paper), 0.6, 0.05);
}

} // namespace charttest
