// Charts of printed reports: a chart is an element of a band that lays out
// its data as ordinary display items (rectangles for bars and points, lines
// for axes, grid, whiskers and reference lines, texts for labels), so a
// chart prints, exports, zooms and is tested like every other item.
//
// Three kinds cover what the reports need:
//   Columns  vertical bars, one per category, the series stacked bottom to
//            top (a histogram split by result);
//   Bars     horizontal bars, one per category from top to bottom in the
//            order given, first series only, with an optional interval per
//            bar drawn as a whisker and a text at the end of each bar;
//   Line     each series as a polyline with a point per category, reference
//            lines across the plot (a centre line, limits that step with each
//            category), chosen points marked.
#pragma once

#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Elements.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

namespace platform::reporting {

struct ChartSeries
{
    QString name; // legend text
    QColor color;
    std::vector<double> values; // one per category; NaN = no value (a gap in a line)
};

struct ChartInterval
{
    double low = std::numeric_limits<double>::quiet_NaN(); // NaN: no whisker
    double high = std::numeric_limits<double>::quiet_NaN();
};

// A line across the plot of a Line chart: one value for a straight line, or
// one per category for a line that steps with each category (limits that
// follow each day's count); NaN leaves a category without the line.
struct ChartReference
{
    QString name; // legend text
    QColor color = Qt::black;
    bool dashed = false;
    std::vector<double> values;
};

struct ChartSpec
{
    enum class Type { Columns, Bars, Line };
    Type type = Type::Columns;

    QString title; // above the plot, bold
    QStringList categories;
    std::vector<ChartSeries> series;

    std::vector<ChartInterval> intervals; // Bars: one per category, or none
    QStringList valueLabels; // Bars: one per category, at the bar's end; Columns: above each column
    std::vector<ChartReference> references; // Line
    std::vector<bool> marked; // Line: points drawn larger in markColor
    QColor markColor = QColor(0xc0, 0x00, 0x00);

    QString valueAxisTitle;
    QString categoryAxisTitle;
    // Value axis range; NaN = from the data: bars and columns from zero to a
    // round maximum, lines around the smallest and largest value shown
    // (references included).
    double valueMin = std::numeric_limits<double>::quiet_NaN();
    double valueMax = std::numeric_limits<double>::quiet_NaN();
    // Tick labels of the value axis: display format (DisplayFormat.h) and a
    // text after the number (" %").
    QString valueFormat = QStringLiteral("0.##");
    QString valueSuffix;
    // Legend under the plot when more than one series or any reference.
    bool legend = true;
    // Text shown in the plot when there are no categories or no values.
    QString emptyText;

    FontSpec font = FontSpec::arial(7);
};

// The element: its box is the whole chart (title, axes, labels, legend);
// nothing is drawn outside it. Handlers may change the spec before the band
// prints.
class Chart : public Element
{
public:
    Chart(ElementContainer &container, const QRectF &geometry);
    const ChartSpec &spec() const { return m_spec; }
    ChartSpec &spec() { return m_spec; }
    void setSpec(ChartSpec spec) { m_spec = std::move(spec); }

private:
    ChartSpec m_spec;
};

namespace charts {
    // The display items of `spec` laid out in `box` (mm, page coordinates);
    // fonts are interned in `document`. Every item lies inside `box`, no text
    // is smaller than 6 pt and no two texts overlap: what does not fit is
    // left out (axis titles first, then the legend, then every label), long
    // names are shortened with "…" and crowded category labels thinned to
    // every n-th.
    std::vector<DisplayItem> layout(const ChartSpec &spec, const QRectF &box, Document &document);
    // The same with the numbers of the value axis in `locale`'s notation (the
    // report's, when a band prints the chart); the one above is Brazilian.
    std::vector<DisplayItem> layout(
        const ChartSpec &spec, const QRectF &box, Document &document, const DisplayLocale &locale);

    // The labelled values of a value axis over [low, high]: a round step (1,
    // 2, 2.5 or 5 x 10^k), the first tick at or below `low`, the last at or
    // above `high`, 4 to `maxTicks` ticks where the range allows.
    std::vector<double> niceTicks(double low, double high, int maxTicks = 8);
} // namespace charts

} // namespace platform::reporting
