// Layout of the chart element: frame, title, plot, axes, labels and legend as
// display items in millimetres, all inside the element's box whatever its
// size. Parts that do not fit are left out (axis titles first, then the
// legend, then the labels) rather than drawn over each other or outside.
#include "platform/reporting/Chart.h"

#include "platform/reporting/DisplayFormat.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform::reporting {

// Passes Kind::Chart, the container and the geometry to Element and does nothing else.
Chart::Chart(ElementContainer &container, const QRectF &geometry)
    : Element(Kind::Chart, container, geometry)
{ }

namespace charts {

namespace {

    // All lengths here are in millimetres, the unit of the display items; the pen widths further
    // down are in points and are turned into millimetres with MmPerPoint where they affect
    // geometry, as the frame inset in build() does.
    constexpr double Pad = 1.0; // mm between the frame and the content
    constexpr double Gap = 1.0; // mm between a label and what it names
    constexpr double LabelSpacing = 1.0; // mm at least between two labels of one row
    constexpr double MinPlot = 3.0; // mm: a smaller plot is not drawn
    // Applied as a lower bound in the Builder constructor: a spec font smaller than this is
    // raised, never lowered, and the title is one point larger still.
    constexpr double MinPoints = 6.0; // smallest text, readable on paper and at 100 % zoom
    // Caps the width given to category names in bars(); longer names are elided to this width.
    constexpr double CategoryLabelShare = 0.35; // of the width, for the names left of bars
    // A column is 80 % of its slot wide and centred, so neighbouring stacks keep 20 % of a slot
    // between them.
    constexpr double ColumnShare = 0.8; // of a category's slot
    // Bar thickness as a share of its row; the whisker end marks in bars() are half this thickness
    // long.
    constexpr double BarShare = 0.65;
    constexpr double PointSize = 1.2; // mm
    constexpr double MarkedPointSize = 2.0; // mm
    constexpr double SwatchWidth = 3.0; // mm, legend
    constexpr double LegendSpacing = 3.0; // mm between legend entries
    // Upper bound on the tick count of each axis inside the layout; niceTicks lets callers pass
    // their own, raised to at least 2.
    constexpr int MaxTicks = 8;

    constexpr float FramePen = 0.5f; // pt
    constexpr float GridPen = 0.25f;
    constexpr float AxisPen = 0.5f;
    constexpr float SeriesPen = 1.0f;
    constexpr float ReferencePen = 0.75f;
    constexpr float WhiskerPen = 0.75f;
    // 25.4 mm per inch over 72 points per inch: turns a pen width in points into millimetres.
    constexpr double MmPerPoint = 25.4 / 72.0;

    const QRgb FrameColor = qRgb(0x9a, 0x9a, 0x9a);
    const QRgb GridColor = qRgb(0xdc, 0xdc, 0xdc);
    const QRgb AxisColor = qRgb(0x40, 0x40, 0x40);
    const QRgb TextColor = qRgb(0x00, 0x00, 0x00);
    const QRgb WhiskerColor = qRgb(0x20, 0x20, 0x20);

    // For series without a valid colour of their own: distinct in print and
    // for the common colour-vision deficiencies.
    const QRgb Palette[] = {
        qRgb(0x2f, 0x6e, 0xa8), // blue
        qRgb(0xe0, 0x7b, 0x22), // orange
        qRgb(0x4a, 0x9a, 0x4a), // green
        qRgb(0xb8, 0x3a, 0x3a), // red
        qRgb(0x7a, 0x5c, 0xa8), // purple
        qRgb(0x8c, 0x8c, 0x8c), // grey
    };

    // Used everywhere below so that NaN and both infinities count as missing values.
    bool finite(double v)
    {
        return std::isfinite(v);
    }

    // Indices outside the vector, negative ones included, give NaN, which every caller treats as a
    // gap; a series shorter than the category list just leaves its tail undrawn.
    double valueAt(const std::vector<double> &values, int i)
    {
        return i >= 0 && size_t(i) < values.size() ? values[size_t(i)] : std::numeric_limits<double>::quiet_NaN();
    }

    // The series' own colour when valid, else the palette cycled by index: the seventh series
    // (index 6) takes Palette[0] again, since 6 % 6 = 0.
    QRgb seriesColor(const ChartSpec &spec, size_t index)
    {
        const QColor &color = spec.series.at(index).color;
        if (color.isValid())
            return color.rgba();
        return Palette[index % (sizeof(Palette) / sizeof(Palette[0]))];
    }

    // Exact decimal values for the ticks: k * mantissa * 10^exponent with the
    // power of ten applied last, so 3 * 0.1 prints as 0,3 and not 0,30000000000000004.
    double tickValue(long long k, double mantissa, int exponent)
    {
        // k * mantissa stays an exact integer or half-integer, so dividing once by an exact power
        // of ten rounds a single time, to the double nearest the decimal; multiplying by 0.1
        // instead would round twice.
        const double units = double(k) * mantissa;
        return exponent >= 0 ? units * std::pow(10.0, exponent) : units / std::pow(10.0, -exponent);
    }

    // The result of chooseScale: the value range the axis maps onto the plot and the values that
    // get gridlines and labels.
    struct Scale
    {
        double low = 0, high = 1; // the axis' ends
        std::vector<double> ticks; // labelled values, low to high
    };

    // The round steps 1, 2, 2.5, 5 x 10^k from small to large; the first that
    // gives at most `maxTicks` ticks and passes `fits` wins. A fixed end stays
    // where it is (ticks only inside); a free end is pushed out to a tick.
    Scale chooseScale(double low, double high, bool fixedLow, bool fixedHigh, int maxTicks,
        const std::function<bool(const Scale &)> &fits)
    {
        // Within each decade the smaller steps, which give more ticks, are tried first.
        static const double mantissas[] = { 1.0, 2.0, 2.5, 5.0 };
        Scale fallback;
        fallback.low = low;
        fallback.high = high;
        // Empty, inverted, NaN or infinite ranges get no ticks: the fallback keeps the given ends
        // with an empty tick list.
        if (!(high > low) || !finite(low) || !finite(high))
            return fallback;
        // Starts one decade below the step that splits the range into maxTicks parts. For 0..37
        // with 8 ticks: 37 / 8 = 4.6, log10 gives 0.66, floor 0, start -1. Step 5 then needs k =
        // 0..8, which is 9 ticks and is skipped. Step 10 gives 0, 10, 20, 30, 40.
        const int start = int(std::floor(std::log10((high - low) / std::max(1, maxTicks)))) - 1;
        // Five decades of four mantissas, so at most 20 candidates; if none is accepted, the
        // fallback without ticks is returned.
        for (int exponent = start; exponent <= start + 4; ++exponent) {
            for (const double mantissa : mantissas) {
                const double step = tickValue(1, mantissa, exponent);
                // Tolerances absorb the rounding of low / step for ends that
                // are ticks already (0.3 / 0.1 = 2.9999999999999996).
                const auto firstK = static_cast<long long>(
                    fixedLow ? std::ceil(low / step - 1e-9) : std::floor(low / step + 1e-9));
                // A fixed end keeps the ticks inside it, with ceil at the low end and floor at the
                // high end. A free end rounds outwards, so 37 with step 5 runs to k = 8, that is
                // 40.
                const auto lastK = static_cast<long long>(
                    fixedHigh ? std::floor(high / step + 1e-9) : std::ceil(high / step - 1e-9));
                // count can be 0 or 1 when fixed ends enclose no tick or only one; such a scale is
                // still accepted below if it passes fits.
                const long long count = lastK - firstK + 1;
                if (count > maxTicks)
                    continue;
                Scale scale;
                for (long long k = firstK; k <= lastK; ++k)
                    scale.ticks.push_back(tickValue(k, mantissa, exponent));
                // With no ticks, a free end keeps the data's end instead of snapping to a tick.
                scale.low = fixedLow ? low : scale.ticks.empty() ? low : scale.ticks.front();
                scale.high = fixedHigh ? high : scale.ticks.empty() ? high : scale.ticks.back();
                // A free end snapped onto the fixed other end would leave an empty axis, so the
                // next step is tried instead.
                if (!(scale.high > scale.low))
                    continue;
                // Without a fits test, as from niceTicks, the first step within maxTicks wins.
                if (!fits || fits(scale))
                    return scale;
                // Once a scale with two or fewer ticks has failed fits, the search stops with a
                // bare axis instead of trying larger steps.
                if (count <= 2) {
                    // Not even the ends can be labelled: the axis without ticks.
                    scale.ticks.clear();
                    return scale;
                }
            }
        }
        // Reached when every candidate has more than maxTicks ticks or collapses the range.
        return fallback;
    }

    // Shortens `text` with "…" to fit `width`; empty when not even that fits.
    QString elided(const FontSpec &font, const QString &text, double width)
    {
        // The 1e-9 mm tolerance keeps text that fits exactly from being shortened by rounding in
        // the width sums.
        if (fonts::textWidth(font, text) <= width + 1e-9)
            return text;
        const QString ellipsis(QChar(0x2026));
        // Drops one character at a time from the end and trims the space before the ellipsis, so
        // the longest prefix that fits wins; n stops at 1, so at least one character precedes the
        // ellipsis.
        for (qsizetype n = text.size() - 1; n > 0; --n) {
            const QString candidate = text.left(n).trimmed() + ellipsis;
            if (fonts::textWidth(font, candidate) <= width + 1e-9)
                return candidate;
        }
        // Then the ellipsis alone, or an empty string when even that does not fit, which text()
        // and the legend take as nothing to draw.
        return fonts::textWidth(font, ellipsis) <= width + 1e-9 ? ellipsis : QString();
    }

    // An interval along one axis in mm; the spans built here always have from ≤ to.
    struct Span
    {
        double from = 0, to = 0;
    };

    // `wanted` centred on `centre` and kept inside [lo, hi] (or at lo when it
    // is wider than the range).
    Span clampedSpan(double centre, double wanted, double lo, double hi)
    {
        // Example: centre 10, wanted 6, range 0..12. from is 7, cut back to 12 - 6 = 6, giving
        // 6..12. The max is applied last, so a span wider than the range starts at lo and sticks
        // out past hi.
        double from = centre - wanted / 2;
        from = std::min(from, hi - wanted);
        from = std::max(from, lo);
        return { from, from + wanted };
    }

    // Every n-th of `count` labels, the smallest n whose shown labels keep
    // `LabelSpacing` apart; `span(i)` is where label i would be.
    int thinning(int count, const std::function<Span(int)> &span)
    {
        // Tries n = 1, 2, … and checks only the labels that would be shown: 0, n, 2n and so on.
        // With 8 mm labels centred 5 mm apart, n = 1 overlaps. With n = 2 the shown labels are 10
        // mm apart, leaving 2 mm, which is at least LabelSpacing.
        for (int every = 1; every < count; ++every) {
            bool clear = true;
            for (int i = 0; clear && i + every < count; i += every)
                clear = span(i).to + LabelSpacing <= span(i + every).from + 1e-9;
            if (clear)
                return every;
        }
        // No n below count worked, so only the first label is shown, since i += count ends the
        // loop after i = 0; count 0 still gives 1, so the callers' i % every and i += every stay
        // valid.
        return std::max(1, count);
    }

    // One legend item: series get a filled square, or a short line in a Line chart, and references
    // always get a line, dashed like the reference.
    struct LegendEntry
    {
        QString name;
        QRgb color = 0;
        bool line = false; // a reference: a short line instead of a swatch
        bool dashed = false;
    };

    // Builds the display list in one call to build(). The constructor fixes the fonts and line
    // heights. build() draws the frame and title, then tries the chart at decreasing detail,
    // appending to m_items. build() moves m_items out, so one Builder serves one layout.
    class Builder
    {
    public:
        Builder(const ChartSpec &spec, const QRectF &box, Document &document, const DisplayLocale &locale)
            : m_spec(spec)
            , m_box(box)
            , m_document(document)
            , m_locale(locale)
        {
            m_font = spec.font;
            // Spec fonts below MinPoints are raised; m_line and m_titleLine are the heights that
            // all vertical layout below is counted in.
            m_font.pointSize = std::max(MinPoints, m_font.pointSize);
            m_title = m_font;
            m_title.bold = true;
            m_title.pointSize = m_font.pointSize + 1;
            m_line = fonts::lineHeight(m_font);
            m_titleLine = fonts::lineHeight(m_title);
        }

        std::vector<DisplayItem> build()
        {
            // A zero, negative or NaN size draws nothing, not even the frame.
            if (!(m_box.width() > 0) || !(m_box.height() > 0))
                return {};
            // Half the frame pen in mm, so the stroke, centred on the rectangle, stays inside the
            // box: a 0.5 pt pen is about 0.18 mm wide and is inset about 0.09 mm.
            const double inset = FramePen * MmPerPoint / 2;
            if (m_box.width() > 2 * inset && m_box.height() > 2 * inset)
                rect(m_box.adjusted(inset, inset, -inset, -inset), 0, FrameColor, FramePen);
            // Content keeps Pad mm from the box edge; a box 2 mm or less across in either
            // direction ends with the frame only.
            m_inner = m_box.adjusted(Pad, Pad, -Pad, -Pad);
            if (m_inner.width() <= 0 || m_inner.height() <= 0)
                return std::move(m_items);
            m_top = m_inner.top();
            m_bottom = m_inner.bottom();
            // The title is drawn only if its line fits, and it is followed by half a Gap; m_top
            // then marks the space left for the chart.
            if (!m_spec.title.isEmpty() && m_titleLine <= m_bottom - m_top) {
                text(
                    m_title, QRectF(m_inner.left(), m_top, m_inner.width(), m_titleLine), m_spec.title, HAlign::Center);
                m_top += m_titleLine + Gap / 2;
            }
            // The category list fixes the number of slots; series values past this count are never
            // read.
            m_count = int(m_spec.categories.size());
            // Without a single finite value to draw, the spec's empty text is centred in the
            // remaining space instead of an empty axis.
            if (!hasValues()) {
                if (m_line <= m_bottom - m_top)
                    text(m_font, QRectF(m_inner.left(), (m_top + m_bottom - m_line) / 2, m_inner.width(), m_line),
                        m_spec.emptyText, HAlign::Center);
                return std::move(m_items);
            }
            // From the fullest form down: without axis titles, without the
            // legend, without any label.
            for (int detail = 0; detail < 4; ++detail) {
                // Remembers the count after the frame and title, so whatever a failed try appended
                // can be cut away.
                const size_t mark = m_items.size();
                const bool done = m_spec.type == ChartSpec::Type::Bars ? bars(detail) : columnsOrLine(detail);
                if (done)
                    return std::move(m_items);
                // Drops anything the failed try appended, leaving the frame and title.
                m_items.resize(mark);
            }
            // Even detail 3 did not fit: only the frame and title remain.
            return std::move(m_items);
        }

    private:
        // Bars draw only the first series, so only its values count there; Columns and Line look
        // at every series, within the first m_count values.
        bool hasValues() const
        {
            if (m_count == 0)
                return false;
            const size_t drawn = m_spec.type == ChartSpec::Type::Bars ? std::min<size_t>(1, m_spec.series.size())
                                                                      : m_spec.series.size();
            for (size_t s = 0; s < drawn; ++s) {
                for (int i = 0; i < m_count; ++i) {
                    if (finite(valueAt(m_spec.series[s].values, i)))
                        return true;
                }
            }
            return false;
        }

        // Entries are empty when the legend is off. Bars list at most the first series, and
        // references are added only for Line charts, after the series. Fewer than two entries give
        // no legend unless a Line chart has references.
        std::vector<LegendEntry> legendEntries() const
        {
            std::vector<LegendEntry> entries;
            if (!m_spec.legend)
                return entries;
            const size_t drawn = m_spec.type == ChartSpec::Type::Bars ? std::min<size_t>(1, m_spec.series.size())
                                                                      : m_spec.series.size();
            for (size_t s = 0; s < drawn; ++s)
                entries.push_back(
                    { m_spec.series[s].name, seriesColor(m_spec, s), m_spec.type == ChartSpec::Type::Line });
            if (m_spec.type == ChartSpec::Type::Line) {
                for (const ChartReference &reference : m_spec.references) {
                    // References without a valid colour are black (TextColor), here and in
                    // lines(), so the legend matches the plot.
                    const QRgb color = reference.color.isValid() ? reference.color.rgba() : TextColor;
                    entries.push_back({ reference.name, color, true, reference.dashed });
                }
            }
            const bool anyReference = m_spec.type == ChartSpec::Type::Line && !m_spec.references.empty();
            if (entries.size() < 2 && !anyReference)
                entries.clear();
            return entries;
        }

        // Lays the legend out in rows centred under the plot, from `bottom`
        // upwards; returns its height (0: none, or it does not fit in `room`).
        double legend(double bottom, double room, bool draw)
        {
            const std::vector<LegendEntry> entries = legendEntries();
            if (entries.empty())
                return 0;
            // The swatch is no wider than a line is high, so small fonts get small squares.
            const double swatch = std::min(SwatchWidth, m_line);
            // Each name is elided to the width one swatch leaves in a full row, so every entry
            // fits a row on its own.
            const double textRoom = m_inner.width() - swatch - Gap;
            if (textRoom <= 0)
                return 0;
            struct Placed
            {
                LegendEntry entry;
                QString name;
                double width;
            };
            // Greedy wrapping: an entry joins the current row unless the row would then exceed the
            // inner width, in which case a new row starts; the first entry of a row always stays
            // on it.
            std::vector<std::vector<Placed>> rows(1);
            double rowWidth = 0;
            for (const LegendEntry &entry : entries) {
                const QString name = elided(m_font, entry.name, textRoom);
                const double width = swatch + Gap + (name.isEmpty() ? 0 : fonts::textWidth(m_font, name));
                // Entries in a row are LegendSpacing apart, so entries 10 and 12 mm wide need 10 +
                // 3 + 12 = 25 mm.
                const double needed = rows.back().empty() ? width : rowWidth + LegendSpacing + width;
                if (!rows.back().empty() && needed > m_inner.width() + 1e-9) {
                    rows.emplace_back();
                    rowWidth = width;
                } else {
                    rowWidth = needed;
                }
                rows.back().push_back({ entry, name, width });
            }
            const double height = double(rows.size()) * m_line;
            // The callers give a third of the free height as room, so a legend with too many rows
            // is dropped whole rather than cut.
            if (height > room + 1e-9)
                return 0;
            // The measuring pass (draw false) gives the height the plot must leave free; the
            // drawing pass later repeats the same layout, so both passes yield the same rows.
            if (!draw)
                return height;
            // Rows run downwards from bottom - height, so the last row ends exactly at `bottom`.
            double y = bottom - height;
            for (const auto &row : rows) {
                // Starting at -LegendSpacing means n entries add only n - 1 spacings.
                double total = -LegendSpacing;
                for (const Placed &placed : row)
                    total += LegendSpacing + placed.width;
                // Rows are centred; the max keeps a row wider than the inner box flush left
                // instead of starting left of it.
                double x = m_inner.left() + std::max(0.0, (m_inner.width() - total) / 2);
                for (const Placed &placed : row) {
                    const double middle = y + m_line / 2;
                    if (placed.entry.line) {
                        line(QPointF(x, middle), QPointF(x + swatch, middle), placed.entry.color, ReferencePen,
                            placed.entry.dashed);
                    } else {
                        // The square is 80 % of the swatch, centred in it and on the text line.
                        const double side = swatch * 0.8;
                        rect(QRectF(x + (swatch - side) / 2, middle - side / 2, side, side), placed.entry.color);
                    }
                    if (!placed.name.isEmpty())
                        text(m_font, QRectF(x + swatch + Gap, y, placed.width - swatch - Gap, m_line), placed.name,
                            HAlign::Left);
                    x += placed.width + LegendSpacing;
                }
                y += m_line;
            }
            return height;
        }

        // The spec's valueFormat in the given locale, plus the suffix; the same text is both
        // measured and drawn, so label widths agree.
        QString tickText(double value) const
        {
            return formatFloat(m_spec.valueFormat, value, m_locale) + m_spec.valueSuffix;
        }

        // For Columns and Line the widest tick label fixes how far right the plot starts.
        double tickLabelWidth(const Scale &scale) const
        {
            double widest = 0;
            for (const double tick : scale.ticks)
                widest = std::max(widest, fonts::textWidth(m_font, tickText(tick)));
            return widest;
        }

        // The data's range on the value axis, with the spec's fixed ends.
        void valueRange(double &low, double &high, bool &fixedLow, bool &fixedHigh) const
        {
            // Starts empty (+inf..-inf) so the first finite value sets both ends; with no finite
            // value the ends stay infinite, which is handled below.
            double dataLow = std::numeric_limits<double>::infinity();
            double dataHigh = -std::numeric_limits<double>::infinity();
            const auto take = [&](double v) {
                if (finite(v)) {
                    dataLow = std::min(dataLow, v);
                    dataHigh = std::max(dataHigh, v);
                }
            };
            switch (m_spec.type) {
            // Columns stack: each category's positive values add up from 0 and its negatives add
            // down, so the range holds 0 and both ends of every stack; 3, 4 and -2 in one category
            // give 7 and -2.
            case ChartSpec::Type::Columns:
                take(0);
                for (int i = 0; i < m_count; ++i) {
                    double up = 0, down = 0;
                    for (const ChartSeries &series : m_spec.series) {
                        const double v = valueAt(series.values, i);
                        if (finite(v))
                            (v > 0 ? up : down) += v;
                    }
                    take(up);
                    take(down);
                }
                break;
            // Bars also start from 0, but only the first series is drawn; interval ends count so
            // that whiskers stay inside the plot.
            case ChartSpec::Type::Bars:
                take(0);
                for (int i = 0; i < m_count; ++i) {
                    if (!m_spec.series.empty())
                        take(valueAt(m_spec.series.front().values, i));
                    if (size_t(i) < m_spec.intervals.size()) {
                        take(m_spec.intervals[size_t(i)].low);
                        take(m_spec.intervals[size_t(i)].high);
                    }
                }
                break;
            // Lines need not include 0: a series from 5 to 7 gets 5..7 before rounding to ticks;
            // reference values count so their lines stay on the plot.
            case ChartSpec::Type::Line:
                for (const ChartSeries &series : m_spec.series) {
                    for (int i = 0; i < m_count; ++i)
                        take(valueAt(series.values, i));
                }
                for (const ChartReference &reference : m_spec.references) {
                    for (const double v : reference.values)
                        take(v);
                }
                break;
            }
            // valueMin and valueMax count as fixed only when finite, so NaN leaves that end free.
            fixedLow = finite(m_spec.valueMin);
            fixedHigh = finite(m_spec.valueMax);
            low = fixedLow ? m_spec.valueMin : dataLow;
            high = fixedHigh ? m_spec.valueMax : dataHigh;
            // No data and no fixed end gives 0..1; only a fixed high H gives H - 1..H.
            if (!finite(low))
                low = finite(high) ? high - 1 : 0;
            if (!finite(high))
                high = low + 1;
            // For example, a fixed low of 100 with data up to 40 gives 100..101.
            if (high < low) {
                // A fixed end beyond the data's other end: the data's side gives way.
                if (fixedLow && !fixedHigh)
                    high = low + 1;
                else if (fixedHigh && !fixedLow)
                    low = high - 1;
                else
                    std::swap(low, high);
            }
            // Example: a Line chart whose values are all 5.6 gets 5.04..6.16. Columns and Bars
            // always take 0 into the range, so here they only meet all-zero data, which gives
            // 0..1. A fixed low never moves. When high is fixed too and equals it, high is raised.
            if (high == low) {
                // One value: a range around it (a line at 5.6 sits mid-plot).
                const double around = low == 0 ? 1 : std::abs(low) * 0.1;
                if (!fixedLow)
                    low -= (m_spec.type == ChartSpec::Type::Line || fixedHigh) ? around : 0;
                if (!fixedHigh || high == low)
                    high += around;
            }
        }

        // Columns and Line: the value axis on the left, categories under the plot.
        bool columnsOrLine(int detail)
        {
            // The flags switch off cumulatively: each holds for every detail below its threshold.
            const bool titles = detail < 1;
            const bool withLegend = detail < 2;
            const bool labels = detail < 3;
            const bool isLine = m_spec.type == ChartSpec::Type::Line;
            double top = m_top;
            double bottom = m_bottom;

            const bool valueTitle = titles && !m_spec.valueAxisTitle.isEmpty();
            const bool categoryTitle = titles && !m_spec.categoryAxisTitle.isEmpty();
            double legendHeight = 0;
            if (withLegend) {
                // This call only measures: the legend may take up to a third of the height left
                // under the title.
                legendHeight = legend(bottom, (bottom - top) / 3, false);
                if (legendHeight > 0)
                    bottom -= legendHeight + Gap / 2;
            }
            // The legend is drawn later at the very bottom of the area, below the category title
            // and labels, which take the lines above it.
            const double legendBottom = m_bottom;
            double categoryTitleTop = 0, categoryLabelsTop = 0;
            if (categoryTitle) {
                bottom -= m_line;
                categoryTitleTop = bottom;
            }
            // Category labels take one line plus half a Gap between the plot and the label line.
            if (labels) {
                bottom -= m_line + Gap / 2;
                categoryLabelsTop = bottom + Gap / 2;
            }
            double valueTitleTop = top;
            if (valueTitle)
                top += m_line;
            // Half a line above the plot for the top tick's label.
            const double plotTop = top + (labels ? m_line / 2 : 0);
            const double plotBottom = bottom;
            // Every return false here comes before anything is appended, so build() can try the
            // next detail level on a clean list.
            if (plotBottom - plotTop < MinPlot)
                return false;

            // Room for the texts above the columns.
            const bool columnLabels = !isLine && labels && hasColumnLabels();
            const double headroom = columnLabels ? m_line : 0;
            const double valueTop = plotTop + headroom;
            if (plotBottom - valueTop < MinPlot)
                return false;

            double low = 0, high = 1;
            bool fixedLow = false, fixedHigh = false;
            valueRange(low, high, fixedLow, fixedHigh);
            // Tick labels need 1.1 lines from one gridline to the next, e.g. 4.4 mm for a 4 mm
            // line.
            const double spacingNeeded = labels ? m_line * 1.1 : 0;
            const Scale scale = chooseScale(low, high, fixedLow, fixedHigh, MaxTicks, [&](const Scale &s) {
                if (s.ticks.size() < 2)
                    return true;
                // Converts one tick interval into mm: ticks 0 and 10 on a 0..40 axis drawn over 44
                // mm are 11 mm apart.
                const double step = (s.ticks[1] - s.ticks[0]) / (s.high - s.low) * (plotBottom - valueTop);
                return step >= spacingNeeded;
            });
            // The plot starts right of the widest tick label plus a Gap; without labels it starts
            // at the inner edge.
            const double tickWidth = labels ? tickLabelWidth(scale) : 0;
            const double plotLeft = m_inner.left() + (tickWidth > 0 ? tickWidth + Gap : 0);
            const double plotRight = m_inner.right();
            if (plotRight - plotLeft < MinPlot)
                return false;
            const double plotWidth = plotRight - plotLeft;
            // Each category gets an equal slot; columns, points and labels centre on its middle.
            // hasValues has made m_count at least 1.
            const double slot = plotWidth / m_count;
            const auto y = [&](double v) {
                // Larger values sit higher, and values outside a fixed range are cut at the plot's
                // edges. Example: axis 0..40 on a plot from 10 to 54 mm; the value 10 maps to 54 -
                // 10 / 40 * 44 = 43.
                const double at = plotBottom - (v - scale.low) / (scale.high - scale.low) * (plotBottom - valueTop);
                return std::clamp(at, valueTop, plotBottom);
            };

            // Category labels, thinned so that they never touch.
            std::vector<QString> names(static_cast<size_t>(m_count));
            int every = 1;
            if (labels) {
                for (int i = 0; i < m_count; ++i)
                    names[size_t(i)] = elided(m_font, m_spec.categories.at(i), plotWidth);
                const auto span = [&](int i) {
                    // Each label is centred on its slot, but pushed inside the plot at the left
                    // and right ends.
                    return clampedSpan(plotLeft + (i + 0.5) * slot, fonts::textWidth(m_font, names[size_t(i)]),
                        plotLeft, plotRight);
                };
                every = thinning(m_count, span);
                for (int i = 0; i < m_count; i += every) {
                    const Span s = span(i);
                    text(m_font, QRectF(s.from, categoryLabelsTop, s.to - s.from, m_line), names[size_t(i)],
                        HAlign::Left);
                }
            }

            // Grid and tick labels.
            for (const double tick : scale.ticks) {
                const double at = y(tick);
                line(QPointF(plotLeft, at), QPointF(plotRight, at), GridColor, GridPen);
                if (labels) {
                    // A tick label is centred on its gridline. The clamp keeps the top label from
                    // rising above the chart area. It keeps the bottom label at most half a line
                    // below the plot, in the room kept for the category labels.
                    const double labelTop = std::clamp(at - m_line / 2, m_top, plotBottom + m_line / 2);
                    text(m_font, QRectF(m_inner.left(), labelTop, tickWidth, m_line), tickText(tick), HAlign::Right);
                }
            }
            // The baseline is at 0, or at the nearer end when 0 is outside the scale, so columns
            // always grow from a drawn line.
            const double base = y(std::clamp(0.0, scale.low, scale.high));
            line(QPointF(plotLeft, plotTop), QPointF(plotLeft, plotBottom), AxisColor, AxisPen);
            // Line charts draw the horizontal axis at the plot's bottom; columns draw it at the
            // baseline their stacks grow from.
            const double axisAt = isLine ? plotBottom : base;
            line(QPointF(plotLeft, axisAt), QPointF(plotRight, axisAt), AxisColor, AxisPen);

            if (valueTitle)
                text(m_font, QRectF(m_inner.left(), valueTitleTop, m_inner.width(), m_line), m_spec.valueAxisTitle,
                    HAlign::Left);
            if (categoryTitle)
                text(m_font, QRectF(plotLeft, categoryTitleTop, plotWidth, m_line), m_spec.categoryAxisTitle,
                    HAlign::Center);
            // Second legend pass, now drawing, with the height measured at the start.
            if (withLegend && legendHeight > 0)
                legend(legendBottom, legendHeight, true);

            // Data goes last, over the grid and axes.
            if (isLine)
                lines(plotLeft, slot, y);
            else
                columns(plotLeft, slot, y, columnLabels);
            return true;
        }

        // Whether they fit over the columns is known once the plot is.
        bool hasColumnLabels() const
        {
            for (const QString &label : m_spec.valueLabels) {
                if (!label.isEmpty())
                    return true;
            }
            return false;
        }

        void columns(double plotLeft, double slot, const std::function<double(double)> &y, bool withLabels)
        {
            const double width = slot * ColumnShare;
            double widestLabel = 0;
            // Only labels that have a category are measured; valueLabels past m_count are ignored.
            for (int i = 0; withLabels && i < m_count && i < m_spec.valueLabels.size(); ++i)
                widestLabel = std::max(widestLabel, fonts::textWidth(m_font, m_spec.valueLabels.at(i)));
            // All or none: a histogram with some counts missing reads as zeros.
            const bool labelled = withLabels && widestLabel <= slot - LabelSpacing;
            for (int i = 0; i < m_count; ++i) {
                const double left = plotLeft + i * slot + (slot - width) / 2;
                double up = 0, down = 0;
                for (size_t s = 0; s < m_spec.series.size(); ++s) {
                    const double v = valueAt(m_spec.series[s].values, i);
                    if (!finite(v) || v == 0)
                        continue;
                    // Positive and negative values stack apart from 0: 3, -2 and 4 give bars 0..3
                    // and 3..7 upwards and 0..-2 downwards.
                    double &stack = v > 0 ? up : down;
                    const double from = y(stack);
                    stack += v;
                    const double to = y(stack);
                    // min and abs because a negative stack's bar runs downwards from `from`.
                    const QRectF bar(left, std::min(from, to), width, std::abs(to - from));
                    if (bar.height() > 0)
                        rect(bar, seriesColor(m_spec, s));
                }
                if (labelled && i < m_spec.valueLabels.size() && !m_spec.valueLabels.at(i).isEmpty()) {
                    // The label sits just above the positive stack's top, in the headroom line
                    // kept by columnsOrLine; a category with only negatives gets it above the
                    // baseline.
                    const double columnTop = y(up);
                    text(m_font, QRectF(plotLeft + i * slot, columnTop - m_line, slot, m_line),
                        m_spec.valueLabels.at(i), HAlign::Center);
                }
            }
        }

        void lines(double plotLeft, double slot, const std::function<double(double)> &y)
        {
            // References under the series.
            for (const ChartReference &reference : m_spec.references) {
                const QRgb color = reference.color.isValid() ? reference.color.rgba() : TextColor;
                // A reference with exactly one value is a level line across the whole plot;
                // otherwise value i belongs to category i.
                if (reference.values.size() == 1) {
                    if (finite(reference.values.front())) {
                        const double at = y(reference.values.front());
                        line(QPointF(plotLeft, at), QPointF(plotLeft + m_count * slot, at), color, ReferencePen,
                            reference.dashed);
                    }
                    continue;
                }
                // A step over each category's slot, joined where neighbours differ.
                for (int i = 0; i < m_count; ++i) {
                    const double v = valueAt(reference.values, i);
                    if (!finite(v))
                        continue;
                    const double at = y(v);
                    const double right = plotLeft + (i + 1) * slot;
                    line(QPointF(plotLeft + i * slot, at), QPointF(right, at), color, ReferencePen, reference.dashed);
                    const double next = valueAt(reference.values, i + 1);
                    // A vertical joint at the slot's right edge appears only when the next value
                    // exists and lies at another height.
                    if (i + 1 < m_count && finite(next) && y(next) != at)
                        line(QPointF(right, at), QPointF(right, y(next)), color, ReferencePen, reference.dashed);
                }
            }
            // Segments join neighbouring category centres; a missing value on either side leaves a
            // gap rather than a bridge.
            for (size_t s = 0; s < m_spec.series.size(); ++s) {
                const std::vector<double> &values = m_spec.series[s].values;
                const QRgb color = seriesColor(m_spec, s);
                for (int i = 0; i + 1 < m_count; ++i) {
                    const double a = valueAt(values, i);
                    const double b = valueAt(values, i + 1);
                    if (finite(a) && finite(b))
                        line(QPointF(plotLeft + (i + 0.5) * slot, y(a)), QPointF(plotLeft + (i + 1.5) * slot, y(b)),
                            color, SeriesPen);
                }
            }
            // Marked points take the spec's mark colour, or this fixed one when it is not valid.
            const QRgb markColor = m_spec.markColor.isValid() ? m_spec.markColor.rgba() : qRgb(0xc0, 0, 0);
            for (size_t s = 0; s < m_spec.series.size(); ++s) {
                const std::vector<double> &values = m_spec.series[s].values;
                for (int i = 0; i < m_count; ++i) {
                    const double v = valueAt(values, i);
                    if (!finite(v))
                        continue;
                    // marked is per category, so marking a category marks the point of every
                    // series there; missing entries count as unmarked.
                    const bool marked = size_t(i) < m_spec.marked.size() && m_spec.marked[size_t(i)];
                    // Points are at most 90 % of a slot, so dense charts keep them apart.
                    const double side = std::min(marked ? MarkedPointSize : PointSize, slot * 0.9);
                    rect(QRectF(plotLeft + (i + 0.5) * slot - side / 2, y(v) - side / 2, side, side),
                        marked ? markColor : seriesColor(m_spec, s));
                }
            }
        }

        // Bars: the categories' names on the left, the value axis under the plot.
        bool bars(int detail)
        {
            const bool titles = detail < 1;
            const bool withLegend = detail < 2;
            const bool labels = detail < 3;
            double top = m_top;
            double bottom = m_bottom;

            double legendHeight = 0;
            if (withLegend) {
                legendHeight = legend(bottom, (bottom - top) / 3, false);
                if (legendHeight > 0)
                    bottom -= legendHeight + Gap / 2;
            }
            const double legendBottom = m_bottom;
            const bool valueTitle = titles && !m_spec.valueAxisTitle.isEmpty();
            const bool categoryTitle = titles && !m_spec.categoryAxisTitle.isEmpty();
            double valueTitleTop = 0, tickLabelsTop = 0;
            if (valueTitle) {
                bottom -= m_line;
                valueTitleTop = bottom;
            }
            if (labels) {
                bottom -= m_line + Gap / 2;
                tickLabelsTop = bottom + Gap / 2;
            }
            const double categoryTitleTop = top;
            if (categoryTitle)
                top += m_line;
            const double plotTop = top;
            const double plotBottom = bottom;
            // The plot needs at least a line's height when labels are on, so that a category name
            // can sit beside it.
            if (plotBottom - plotTop < std::max(MinPlot, labels ? m_line : 0.0))
                return false;

            // Names left of the bars, at most a share of the width.
            std::vector<QString> names(static_cast<size_t>(m_count));
            double nameWidth = 0;
            if (labels) {
                const double most = m_inner.width() * CategoryLabelShare;
                for (int i = 0; i < m_count; ++i) {
                    names[size_t(i)] = elided(m_font, m_spec.categories.at(i), most);
                    nameWidth = std::max(nameWidth, fonts::textWidth(m_font, names[size_t(i)]));
                }
            }
            // Room on the right for the widest text at a bar's end.
            double endWidth = 0;
            // Room on the right for the widest value label, reserved even if thinning later hides
            // some of them.
            for (int i = 0; labels && i < m_count && i < m_spec.valueLabels.size(); ++i)
                endWidth = std::max(endWidth, fonts::textWidth(m_font, m_spec.valueLabels.at(i)));
            const double plotLeft = m_inner.left() + (nameWidth > 0 ? nameWidth + Gap : 0);
            const double plotRight = m_inner.right() - (endWidth > 0 ? endWidth + Gap : 0);
            if (plotRight - plotLeft < MinPlot)
                return false;
            const double plotWidth = plotRight - plotLeft;

            double low = 0, high = 1;
            bool fixedLow = false, fixedHigh = false;
            valueRange(low, high, fixedLow, fixedHigh);
            // Maps a value to x on a given scale, clamped to its ends; the scale is a parameter so
            // the fits test can measure candidate scales before one is chosen.
            const auto xOf = [&](const Scale &s, double v) {
                return plotLeft + (std::clamp(v, s.low, s.high) - s.low) / (s.high - s.low) * plotWidth;
            };
            // Tick labels centre on their gridline but stay inside the inner box, so the end
            // labels may shift inwards.
            const auto tickSpan = [&](const Scale &s, size_t k) {
                return clampedSpan(xOf(s, s.ticks[k]), fonts::textWidth(m_font, tickText(s.ticks[k])), m_inner.left(),
                    m_inner.right());
            };
            // A candidate scale fits when every two neighbouring tick labels keep LabelSpacing
            // between them.
            const Scale scale = chooseScale(low, high, fixedLow, fixedHigh, MaxTicks, [&](const Scale &s) {
                if (!labels)
                    return true;
                for (size_t k = 0; k + 1 < s.ticks.size(); ++k) {
                    if (tickSpan(s, k).to + LabelSpacing > tickSpan(s, k + 1).from + 1e-9)
                        return false;
                }
                return true;
            });
            const auto x = [&](double v) { return xOf(scale, v); };

            for (size_t k = 0; k < scale.ticks.size(); ++k) {
                const double at = x(scale.ticks[k]);
                line(QPointF(at, plotTop), QPointF(at, plotBottom), GridColor, GridPen);
                if (labels) {
                    const Span s = tickSpan(scale, k);
                    text(m_font, QRectF(s.from, tickLabelsTop, s.to - s.from, m_line), tickText(scale.ticks[k]),
                        HAlign::Left);
                }
            }
            // x clamps, so with 0 outside the scale the bars grow from the nearer end.
            const double base = x(0);
            line(QPointF(base, plotTop), QPointF(base, plotBottom), AxisColor, AxisPen);

            const double slot = (plotBottom - plotTop) / m_count;
            const double thickness = slot * BarShare;
            int every = 1;
            if (labels) {
                every = thinning(m_count, [&](int i) {
                    const double centre = plotTop + (i + 0.5) * slot;
                    const Span s = clampedSpan(centre, m_line, plotTop, plotBottom);
                    return s;
                });
            }
            const QRgb color = m_spec.series.empty() ? Palette[0] : seriesColor(m_spec, 0);
            for (int i = 0; i < m_count; ++i) {
                const double centre = plotTop + (i + 0.5) * slot;
                const double v = m_spec.series.empty() ? std::numeric_limits<double>::quiet_NaN()
                                                       : valueAt(m_spec.series.front().values, i);
                double end = base;
                if (finite(v)) {
                    const double tip = x(v);
                    const QRectF bar(std::min(base, tip), centre - thickness / 2, std::abs(tip - base), thickness);
                    if (bar.width() > 0)
                        rect(bar, color);
                    // end is the rightmost of the bar and the whisker; a negative bar leaves it at
                    // the baseline, so its label starts right of 0.
                    end = std::max(end, tip);
                }
                if (size_t(i) < m_spec.intervals.size()) {
                    const ChartInterval &interval = m_spec.intervals[size_t(i)];
                    if (finite(interval.low) && finite(interval.high)) {
                        // Interval ends are sorted, so a low above its high still draws the same
                        // whisker.
                        const double from = x(std::min(interval.low, interval.high));
                        const double to = x(std::max(interval.low, interval.high));
                        const double tick = thickness / 2;
                        line(QPointF(from, centre), QPointF(to, centre), WhiskerColor, WhiskerPen);
                        line(QPointF(from, centre - tick / 2), QPointF(from, centre + tick / 2), WhiskerColor,
                            WhiskerPen);
                        line(QPointF(to, centre - tick / 2), QPointF(to, centre + tick / 2), WhiskerColor, WhiskerPen);
                        end = std::max(end, to);
                    }
                }
                // Bars and whiskers are drawn for every category; only the names and value labels
                // are thinned.
                if (!labels || i % every != 0)
                    continue;
                const Span rows = clampedSpan(centre, m_line, plotTop, plotBottom);
                text(m_font, QRectF(m_inner.left(), rows.from, nameWidth, m_line), names[size_t(i)], HAlign::Right);
                if (i < m_spec.valueLabels.size() && !m_spec.valueLabels.at(i).isEmpty())
                    text(
                        m_font, QRectF(end + Gap, rows.from, endWidth, m_line), m_spec.valueLabels.at(i), HAlign::Left);
            }

            if (categoryTitle)
                text(m_font, QRectF(m_inner.left(), categoryTitleTop, m_inner.width(), m_line),
                    m_spec.categoryAxisTitle, HAlign::Left);
            if (valueTitle)
                text(m_font, QRectF(plotLeft, valueTitleTop, plotWidth, m_line), m_spec.valueAxisTitle, HAlign::Center);
            if (withLegend && legendHeight > 0)
                legend(legendBottom, legendHeight, true);
            return true;
        }

        // Every text passes here: empty content or a box with no width is skipped, the content is
        // elided to the box width, and the item is marked to clip to its box.
        void text(const FontSpec &font, const QRectF &box, const QString &content, HAlign align)
        {
            if (content.isEmpty() || box.width() <= 0)
                return;
            const QString shown = elided(font, content, box.width());
            if (shown.isEmpty())
                return;
            DisplayItem item;
            item.kind = DisplayItem::Kind::Text;
            item.align = align;
            item.clip = true;
            // The document gives the index under which this font is stored for the item.
            item.resource = m_document.fontIndex(font);
            item.color = TextColor;
            item.box = box;
            item.text = shown;
            m_items.push_back(std::move(item));
        }

        // The defaults leave the pen at colour 0 with width 0, so bars are fill only; the frame
        // passes a colour and width.
        void rect(const QRectF &box, QRgb fill, QRgb pen = 0, float penWidth = 0)
        {
            DisplayItem item;
            item.kind = DisplayItem::Kind::Rect;
            item.box = box;
            item.fill = fill;
            item.color = pen;
            item.penWidth = penWidth;
            m_items.push_back(std::move(item));
        }

        // The two points are stored as the box's top-left and bottom-right corners, which may give
        // a negative width or height.
        void line(const QPointF &from, const QPointF &to, QRgb color, float penWidth, bool dashed = false)
        {
            DisplayItem item;
            item.kind = DisplayItem::Kind::Line;
            item.box = QRectF(from, to);
            item.color = color;
            item.penWidth = penWidth;
            item.dashed = dashed;
            m_items.push_back(std::move(item));
        }

        const ChartSpec &m_spec;
        QRectF m_box;
        Document &m_document;
        const DisplayLocale &m_locale;
        FontSpec m_font;
        FontSpec m_title;
        double m_line = 0; // mm, one line of text
        double m_titleLine = 0;
        QRectF m_inner;
        // Set in build() after the title; each layout try starts from these and shrinks local
        // copies.
        double m_top = 0, m_bottom = 0; // what is left for the plot and its labels
        // The number of categories; hasValues makes it at least 1 before the layout divides by it.
        int m_count = 0;
        std::vector<DisplayItem> m_items;
    };

} // namespace

// Free ends, no fit test and at least two ticks allowed; an empty, inverted or non-finite range
// gives no ticks.
std::vector<double> niceTicks(double low, double high, int maxTicks)
{
    return chooseScale(low, high, false, false, std::max(2, maxTicks), {}).ticks;
}

// Uses DisplayLocale::brazilian() as the display locale.
std::vector<DisplayItem> layout(const ChartSpec &spec, const QRectF &box, Document &document)
{
    return layout(spec, box, document, DisplayLocale::brazilian());
}

std::vector<DisplayItem> layout(
    const ChartSpec &spec, const QRectF &box, Document &document, const DisplayLocale &locale)
{
    // A fresh Builder per call; it keeps references to the spec, document and locale only while
    // this call runs.
    return Builder(spec, box, document, locale).build();
}

} // namespace charts

} // namespace platform::reporting
