// The production pass: band layout (measuring, growth, relative placement),
// pagination and the writing of display lists into the page cache.
#include "platform/reporting/Production.h"

#include "platform/reporting/Chart.h"
#include "platform/reporting/DataPipeline.h"
#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace platform::reporting {

namespace {

    // Declared ahead because Section and Laid each hold a vector of the other.
    struct Laid;

    // One print of a band or of a sub-report section: its height and its
    // elements, measured and placed relative to the section's top-left corner.
    struct Section
    {
        // For a dynamic band this is the content bottom found by layout; otherwise it is the
        // band's designed height.
        double height = 0;
        std::vector<Laid> elements;
    };

    // One visible element after measuring, with its box placed in the coordinates of its container
    // (a band section or a region) and its content resolved.
    struct Laid
    {
        const Element *element = nullptr;
        double left = 0, top = 0, width = 0, height = 0; // mm, relative to the container
        QStringList lines; // texts, resolved at layout time
        bool pageDependent = false; // system variables: text known only on the page
        std::vector<Laid> children; // region
        std::vector<Section> sections; // sub-report
        // A chart's data as it was when its band was laid out: the handlers
        // of a sub-report's rows change it before the rows are written.
        std::shared_ptr<const ChartSpec> chart;
    };

    // Splits at newlines into paragraphs, then packs space-separated words greedily into lines no
    // wider than `width`. Runs of spaces collapse, and every paragraph yields at least one line,
    // so "a\n\nb" gives three lines with an empty one in the middle.
    QStringList wrapText(const QString &text, const FontSpec &font, double width)
    {
        QStringList lines;
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (const QString &paragraph : paragraphs) {
            const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QString line;
            for (QString word : words) {
                QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                // The 1e-9 tolerance lets a text of exactly the box width count as fitting despite
                // floating-point rounding.
                if (fonts::textWidth(font, candidate) <= width + 1e-9) {
                    line = candidate;
                    continue;
                }
                // The word does not fit beside the current line, so that line is finished and the
                // word starts afresh.
                if (!line.isEmpty()) {
                    lines << line;
                    line.clear();
                }
                // A word wider than the box is broken after its last comma,
                // semicolon or slash that fits, so a list of codes keeps every
                // code whole; without one, where it reaches the edge.
                while (fonts::textWidth(font, word) > width && word.size() > 1) {
                    // `fit` starts at 1, so each pass removes at least one character, even when a
                    // single character is wider than the box; this keeps the loop from stalling.
                    int fit = 1;
                    while (fit < word.size() && fonts::textWidth(font, word.left(fit + 1)) <= width)
                        ++fit;
                    int cut = fit;
                    // Searches backwards through the fitting prefix for a separator and cuts just
                    // after it. For example, if "AB,CD,EF" fits up to "AB,CD,E" (fit 7), the cut
                    // is 6: the line is "AB,CD," and "EF" carries on.
                    for (int i = fit; i > 0; --i) {
                        const QChar c = word.at(i - 1);
                        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('/')) {
                            cut = i;
                            break;
                        }
                    }
                    lines << word.left(cut);
                    word = word.mid(cut);
                }
                // The remainder, or the whole word if it fits, opens a new line that later words
                // may join.
                line = word;
            }
            // Ends the paragraph, pushing the line even when it is empty, so blank paragraphs keep
            // their line.
            lines << line;
        }
        return lines;
    }

    // `time` is the time the page was opened. PageText fills %1 in the variable's form with the
    // page number.
    QString systemVariableText(
        const SystemVariable &variable, int pageNumber, const QDateTime &time, const DisplayLocale &locale)
    {
        switch (variable.type()) {
        case SystemVariable::Type::PrintDateTime:
            return formatDateTime(variable.displayFormat(), time, locale);
        case SystemVariable::Type::PageNumber:
            return QString::number(pageNumber);
        case SystemVariable::Type::PageText:
            return variable.pageTextForm().arg(pageNumber);
        }
        // Reached only for a type value outside the listed cases.
        return {};
    }

    // Width and left edge of an auto-sized text: it grows away from its aligned side.
    void autoSizeBox(const TextElement &text, const QString &content, Laid &laid)
    {
        // Left alignment keeps the designed left edge. For example, with a designed left of 10 and
        // width of 30: a Right-aligned text 40 wide gets left 0; a Centred text 20 wide gets left
        // 15.
        const double w = fonts::textWidth(text.font(), content);
        switch (text.alignment()) {
        case HAlign::Left:
            break;
        case HAlign::Right:
            laid.left = text.left() + text.width() - w;
            break;
        case HAlign::Center:
            laid.left = text.left() + (text.width() - w) / 2;
            break;
        }
        laid.width = w;
    }

    // A text wider than its box grows the box away from its aligned side (a
    // centred one on both sides), but not past [0, room] of its container
    // when a room is given (room <= 0: no limit). A narrower text keeps the box.
    void growToText(HAlign alignment, double textWidth, double room, Laid &laid)
    {
        // Boxes only grow here; a narrower text keeps the designed box.
        if (textWidth <= laid.width + 1e-9)
            return;
        double left = laid.left;
        double right = laid.left + laid.width;
        switch (alignment) {
        case HAlign::Left:
            right = left + textWidth;
            break;
        case HAlign::Right:
            left = right - textWidth;
            break;
        case HAlign::Center:
            left -= (textWidth - laid.width) / 2;
            right += (textWidth - laid.width) / 2;
            break;
        }
        // Each edge is clamped to the container, unless the designed box already lies past it. For
        // example, a Centred box at left 5 and width 10 holding text 30 wide spreads to -5..25,
        // and with room 100 it is clamped to 0..25, width 25.
        if (room > 0) {
            left = std::max(left, std::min(0.0, laid.left));
            right = std::min(right, std::max(room, laid.left + laid.width));
        }
        laid.left = left;
        laid.width = right - left;
    }

    // Elements whose height follows their parent's: flagged ones, and regions
    // holding a flagged child (the cell of a column grouped in a region must
    // grow with the line like the cells beside it).
    bool followsParent(const Element &element)
    {
        // A flagged element follows its parent whatever its kind.
        if (element.stretchesWithParent())
            return true;
        if (element.kind() != Element::Kind::Region)
            return false;
        // Only the region's direct visible children are checked; nested regions are not searched.
        for (const auto &child : static_cast<const Region &>(element).elements()) {
            if (child->isVisible() && child->stretchesWithParent())
                return true;
        }
        return false;
    }

    // Recurses into regions but not into sub-reports; produceSubReport collects a child report's
    // calcs separately.
    void collectCalcs(const ElementContainer &container, std::vector<DBCalc *> &out)
    {
        for (const auto &element : container.elements()) {
            if (element->kind() == Element::Kind::DBCalc)
                out.push_back(static_cast<DBCalc *>(element.get()));
            else if (element->kind() == Element::Kind::Region)
                collectCalcs(static_cast<const Region &>(*element), out);
        }
    }

    // An empty handler is skipped.
    void runHandler(const Handler &handler)
    {
        if (handler)
            handler();
    }

    // Measures bands: resolves texts, grows wrapped texts, regions and dynamic
    // bands, produces sub-reports (running their handlers) and places elements
    // that are shifted relative to others.
    class Layouter
    {
    public:
        // Keeps a reference to the report's locale, so the report must outlive the Layouter.
        explicit Layouter(Report &report)
            : m_locale(report.displayLocale())
        { }

        // `room`: the width the band spans (the printable width, or the width
        // of the block that holds it), mm.
        Section layoutBand(const Band &band, double room)
        {
            Section section;
            double contentBottom = 0;
            section.elements = layoutContainer(band, band.height(), room, contentBottom);
            // A dynamic band's height is its content bottom, which may be smaller or larger than
            // the designed height.
            section.height = band.dynamicHeight() ? contentBottom : band.height();
            // Followers are stretched only once the final section height is known, because their
            // height depends on it.
            stretchChildren(section.elements, section.height);
            return section;
        }

        std::vector<Section> produceSubReport(SubReport &subReport)
        {
            // Resets the child's calcs, then prints the title once, the detail once per row and
            // the summary once, stacking the printed bands as sections.
            ChildReport &child = subReport.report();
            std::vector<DBCalc *> calcs;
            collectCalcs(child.title(), calcs);
            collectCalcs(child.detail(), calcs);
            collectCalcs(child.summary(), calcs);
            for (DBCalc *calc : calcs)
                calc->reset();

            DataPipeline *pipeline = child.pipeline();
            // Without a pipeline the detail prints once; a pipeline with zero rows prints no
            // detail at all.
            const int rows = pipeline ? pipeline->rowCount() : 1;
            // Moves to the first row before the title so that the title's fields see it.
            if (pipeline && rows > 0)
                pipeline->moveTo(0);

            const double room = subReport.width();
            std::vector<Section> sections;
            printBand(child.title(), room, sections);
            for (int row = 0; row < rows; ++row) {
                if (pipeline)
                    pipeline->moveTo(row);
                // Accumulates after moving and before printing, so each detail line shows totals
                // that include its own row.
                for (DBCalc *calc : calcs)
                    calc->accumulate();
                printBand(child.detail(), room, sections);
            }
            // The summary sees the last row, not a position past the end.
            if (pipeline && rows > 0)
                pipeline->moveTo(rows - 1);
            printBand(child.summary(), room, sections);
            return sections;
        }

    private:
        void printBand(Band &band, double room, std::vector<Section> &out)
        {
            if (!band.isVisible())
                return;
            // The handler may hide the band, so visibility is checked both before and after it
            // runs.
            runHandler(band.beforePrint());
            if (!band.isVisible())
                return;
            out.push_back(layoutBand(band, room));
        }

        // `designedHeight`: the container's own designed height. An element
        // that grew because its text wrapped (or a region that grew with its
        // content) keeps the room designed under it, so grown text never
        // touches the border below it.
        std::vector<Laid> layoutContainer(
            const ElementContainer &container, double designedHeight, double room, double &contentBottom)
        {
            std::vector<Laid> laid;
            laid.reserve(container.elements().size());
            for (const auto &element : container.elements()) {
                if (element->isVisible())
                    laid.push_back(measure(*element, room));
            }
            placeTops(container, laid);
            contentBottom = 0;
            for (const Laid &l : laid) {
                const Element &e = *l.element;
                // A region's laid height is what its content needs, stretching or not.
                const bool region = e.kind() == Element::Kind::Region;
                // A stretching non-region is counted at its designed height, because
                // stretchChildren later replaces its laid height with one taken from the parent. A
                // region is counted at the height its content needs.
                const double height = e.stretchesWithParent() && !region ? e.height() : l.height;
                double bottom = l.top + height;
                const bool wrapped = region
                    || (isText(e) && static_cast<const TextElement &>(e).wordWrap()
                        && !static_cast<const TextElement &>(e).autoSize());
                // A grown text or region carries the designed gap below it into the bottom. For
                // example, in a container 20 high, an element at top 5 and height 10 leaves a gap
                // of 5; if it wraps to 16, its bottom is 5 + 16 + 5 = 26.
                if (wrapped && l.height > e.height() + 1e-9)
                    bottom += std::max(0.0, designedHeight - (e.top() + e.height()));
                contentBottom = std::max(contentBottom, bottom);
            }
            return laid;
        }

        static bool isText(const Element &element)
        {
            switch (element.kind()) {
            case Element::Kind::Label:
            case Element::Kind::DBText:
            case Element::Kind::SystemVariable:
            case Element::Kind::DBCalc:
                return true;
            default:
                return false;
            }
        }

        // Sets each follower's height to the space left below its top, never negative. For
        // example, with a parent 30 high and a top of 8, the follower gets 22. A region keeps at
        // least its content height and passes its own height down to its children.
        static void stretchChildren(std::vector<Laid> &laid, double parentHeight)
        {
            for (Laid &l : laid) {
                if (!followsParent(*l.element))
                    continue;
                const double follow = std::max(0.0, parentHeight - l.top);
                if (l.element->kind() == Element::Kind::Region) {
                    l.height = std::max(l.height, follow);
                    stretchChildren(l.children, l.height);
                } else {
                    l.height = follow;
                }
            }
        }

        // Starts from the designed box, then resolves the content and size for the element's kind.
        Laid measure(const Element &element, double room)
        {
            Laid laid;
            laid.element = &element;
            laid.left = element.left();
            laid.top = element.top();
            laid.width = element.width();
            laid.height = element.height();
            switch (element.kind()) {
            case Element::Kind::Label: {
                const auto &label = static_cast<const Label &>(element);
                fitText(label, label.caption(), laid);
                // A fixed, unwrapped label grows to its caption within `room`; DB texts and calcs
                // keep their box here.
                if (!label.autoSize() && !label.wordWrap())
                    growToText(label.alignment(), fonts::textWidth(label.font(), label.caption()), room, laid);
                break;
            }
            case Element::Kind::DBText: {
                const auto &text = static_cast<const DBText &>(element);
                const DataPipeline *pipeline = text.pipeline();
                const QString content
                    = pipeline ? displayText(pipeline->value(text.field()), text.displayFormat(), m_locale) : QString();
                fitText(text, content, laid);
                break;
            }
            case Element::Kind::DBCalc: {
                const auto &calc = static_cast<const DBCalc &>(element);
                // Count is passed as an integer, so displayText receives an integer value rather
                // than a double.
                const QVariant value = calc.function() == DBCalc::Function::Count ? QVariant(qlonglong(calc.value()))
                                                                                  : QVariant(calc.value());
                fitText(calc, displayText(value, calc.displayFormat(), m_locale), laid);
                break;
            }
            case Element::Kind::SystemVariable:
                // The text of a system variable is known only on the page, so PageWriter resolves
                // and sizes it there.
                laid.pageDependent = true;
                break;
            case Element::Kind::Region: {
                const auto &region = static_cast<const Region &>(element);
                double contentBottom = 0;
                // Children are laid out inside the region's own width and designed height; the
                // region's height is at least its designed height.
                laid.children = layoutContainer(region, element.height(), element.width(), contentBottom);
                laid.height = std::max(element.height(), contentBottom);
                stretchChildren(laid.children, laid.height);
                break;
            }
            case Element::Kind::SubReport: {
                // The sub-report is produced in full during measuring, running its handlers and
                // moving its pipeline, which needs the non-const object; its height is the sum of
                // its sections.
                laid.sections = produceSubReport(const_cast<SubReport &>(static_cast<const SubReport &>(element)));
                double height = 0;
                for (const Section &section : laid.sections)
                    height += section.height;
                laid.height = height;
                break;
            }
            case Element::Kind::Chart:
                laid.chart = std::make_shared<const ChartSpec>(static_cast<const Chart &>(element).spec());
                break;
            case Element::Kind::Shape:
            case Element::Kind::Line:
            case Element::Kind::Image:
                break;
            }
            return laid;
        }

        // Auto-sized texts take one line and a box sized to it. Wrapped texts take as many lines
        // as needed and a height of at least the designed one; for example, a 10 mm box with 3
        // lines of 4.5 mm grows to 13.5 mm. Anything else keeps one line and the designed box.
        static void fitText(const TextElement &text, const QString &content, Laid &laid)
        {
            if (text.autoSize()) {
                autoSizeBox(text, content, laid);
                laid.lines = QStringList { content };
            } else if (text.wordWrap()) {
                laid.lines = wrapText(content, text.font(), text.width());
                laid.height = std::max(text.height(), laid.lines.size() * fonts::lineHeight(text.font()));
            } else {
                laid.lines = QStringList { content };
            }
        }

        // Tops of elements shifted relative to others, following the chain of
        // references; a hidden reference has no height at its own place.
        void placeTops(const ElementContainer &container, std::vector<Laid> &laid)
        {
            // Most containers have no shifted elements, and then the designed tops stand.
            bool anyShift = false;
            for (const Laid &l : laid)
                anyShift = anyShift || l.element->shiftRelativeTo();
            if (!anyShift)
                return;
            // Only visible elements are indexed; a hidden one is found by its absence from the
            // map.
            std::unordered_map<const Element *, size_t> index;
            for (size_t i = 0; i < laid.size(); ++i)
                index.emplace(laid[i].element, i);
            std::vector<int> state(laid.size(), 0); // 0 designed, 1 in progress, 2 placed
            // A chain of references longer than the number of elements must revisit one of them,
            // so reaching this depth means a cycle, which throws ReportError.
            const int limit = int(container.elements().size()) + 1;

            std::function<double(const Element *, int)> topOf;
            // A hidden reference contributes only its top, which may itself be shifted; a visible
            // one contributes its top plus its laid height.
            std::function<double(const Element *, int)> bottomOf = [&](const Element *e, int depth) {
                const auto it = index.find(e);
                if (it == index.end())
                    return topOf(e, depth + 1); // hidden
                return topOf(e, depth + 1) + laid[it->second].height;
            };
            // Placed visible elements are memoised through `state`; hidden ones are recomputed on
            // each visit and never stored.
            topOf = [&](const Element *e, int depth) -> double {
                if (depth > limit)
                    throw ReportError(QStringLiteral("Posições relativas em círculo no relatório"));
                const auto it = index.find(e);
                if (it != index.end() && state[it->second] == 2)
                    return laid[it->second].top;
                double top = e->top();
                // A shifted top replaces the designed top. For example, a reference with top 5 and
                // height 12 and a gap of 2 gives a top of 19.
                if (const Element *reference = e->shiftRelativeTo())
                    top = bottomOf(reference, depth) + e->shiftGap();
                if (it != index.end()) {
                    laid[it->second].top = top;
                    state[it->second] = 2;
                }
                return top;
            };
            // Places every visible element, writing the results into `laid[i].top`.
            for (Laid &l : laid)
                topOf(l.element, 0);
        }

        const DisplayLocale &m_locale;
    };

    // Writes laid-out sections into a page's display list.
    class PageWriter
    {
    public:
        // begin() must be called before any write(), because write() uses the current page.
        PageWriter(Document &document, const DisplayLocale &locale)
            : m_document(document)
            , m_locale(locale)
        { }

        // `time` is the time shown by PrintDateTime variables on this page.
        void begin(std::shared_ptr<Page> page, const QDateTime &time)
        {
            m_page = std::move(page);
            m_time = time;
        }

        // `x` and `y` are the paper position, in mm, of the section's origin; laid positions are
        // relative to it.
        void write(const Section &section, double x, double y)
        {
            for (const Laid &laid : section.elements)
                write(laid, x, y);
        }

        void write(const Laid &laid, double x, double y)
        {
            const Element &element = *laid.element;
            const QRectF box(x + laid.left, y + laid.top, laid.width, laid.height);
            switch (element.kind()) {
            case Element::Kind::Label:
            case Element::Kind::DBText:
            case Element::Kind::DBCalc:
                writeText(static_cast<const TextElement &>(element), laid.lines, box);
                break;
            case Element::Kind::SystemVariable: {
                const auto &variable = static_cast<const SystemVariable &>(element);
                const QString text = systemVariableText(variable, m_page->number, m_time, m_locale);
                // Works on a copy, so the measured layout is left unchanged. Room 0 means the
                // grown box is not clamped.
                Laid sized = laid;
                if (variable.autoSize())
                    autoSizeBox(variable, text, sized);
                else
                    growToText(variable.alignment(), fonts::textWidth(variable.font(), text), 0, sized);
                writeText(variable, QStringList { text },
                    QRectF(x + sized.left, y + sized.top, sized.width, sized.height), false);
                break;
            }
            case Element::Kind::Shape: {
                const auto &shape = static_cast<const Shape &>(element);
                writeRect(box, shape.penColor(), shape.penWidth(), shape.fillColor());
                break;
            }
            case Element::Kind::Line:
                writeLine(static_cast<const Line &>(element), box);
                break;
            case Element::Kind::Image:
                writeImage(static_cast<const Image &>(element).image(), box);
                break;
            case Element::Kind::Region: {
                const auto &region = static_cast<const Region &>(element);
                writeRect(box, region.penColor(), region.penWidth(), region.fillColor());
                // A region's children are positioned relative to the region's box.
                for (const Laid &child : laid.children)
                    write(child, box.left(), box.top());
                break;
            }
            // Sections are stacked downward from the top of the sub-report's box.
            case Element::Kind::SubReport: {
                double top = box.top();
                for (const Section &section : laid.sections) {
                    write(section, box.left(), top);
                    top += section.height;
                }
                break;
            }
            case Element::Kind::Chart:
                // The chart is laid out into the element's box from the spec captured during
                // measuring, and its items are appended to the page.
                if (laid.chart) {
                    std::vector<DisplayItem> items = charts::layout(*laid.chart, box, m_document, m_locale);
                    m_page->items.insert(m_page->items.end(), std::make_move_iterator(items.begin()),
                        std::make_move_iterator(items.end()));
                }
                break;
            }
        }

    private:
        // `clip`: a fixed-size text may be cut at its box (system variables never are).
        void writeText(const TextElement &text, const QStringList &lines, const QRectF &box, bool clip = true)
        {
            // A single empty line writes nothing. Empty lines in wrapped text are skipped further
            // down but keep their vertical slot.
            if (lines.size() == 1 && lines.front().isEmpty())
                return;
            DisplayItem item;
            item.kind = DisplayItem::Kind::Text;
            item.align = text.alignment();
            item.resource = fontIndex(text.font());
            item.color = text.textColor().rgba();
            // Unwrapped and auto-sized texts become one item in the given box; auto-sized ones are
            // never clipped.
            if (!text.wordWrap() || text.autoSize()) {
                item.clip = clip && !text.autoSize();
                item.box = box;
                item.text = lines.front();
                // A centred text too wide for its box starts at the box's left
                // edge: its beginning, which names what follows, always prints.
                if (item.clip && item.align == HAlign::Center
                    && fonts::textWidth(text.font(), item.text) > box.width() + 1e-9)
                    item.align = HAlign::Left;
                m_page->items.push_back(std::move(item));
                return;
            }
            const double lineHeight = fonts::lineHeight(text.font());
            item.clip = false;
            if (lines.size() == 1) {
                // Fits on one line: the designed box, as an unwrapped text has it.
                item.box = box;
                item.text = lines.front();
                m_page->items.push_back(std::move(item));
                return;
            }
            for (int i = 0; i < lines.size(); ++i) {
                if (lines.at(i).isEmpty())
                    continue;
                DisplayItem line = item;
                line.box = QRectF(box.left(), box.top() + i * lineHeight, box.width(), lineHeight);
                line.text = lines.at(i);
                m_page->items.push_back(std::move(line));
            }
        }

        void writeRect(const QRectF &box, const QColor &pen, double penWidth, const QColor &fill)
        {
            // Nothing is drawn when there is no pen and the fill is fully transparent.
            if (penWidth <= 0 && fill.alpha() == 0)
                return;
            DisplayItem item;
            item.kind = DisplayItem::Kind::Rect;
            item.box = box;
            item.color = pen.rgba();
            // A negative pen width is stored as 0.
            item.penWidth = float(std::max(0.0, penWidth));
            item.fill = fill.rgba();
            m_page->items.push_back(std::move(item));
        }

        void writeLine(const Line &line, const QRectF &box)
        {
            DisplayItem item;
            item.kind = DisplayItem::Kind::Line;
            item.color = line.color().rgba();
            item.penWidth = float(line.weight());
            // The line runs along one edge of the element's box; the item's box holds its two end
            // points, so it has zero width or zero height.
            switch (line.position()) {
            case Line::Position::Top:
                item.box = QRectF(box.topLeft(), box.topRight());
                break;
            case Line::Position::Bottom:
                item.box = QRectF(box.bottomLeft(), box.bottomRight());
                break;
            case Line::Position::Left:
                item.box = QRectF(box.topLeft(), box.bottomLeft());
                break;
            case Line::Position::Right:
                item.box = QRectF(box.topRight(), box.bottomRight());
                break;
            }
            m_page->items.push_back(std::move(item));
        }

        void writeImage(const QImage &image, const QRectF &box)
        {
            if (image.isNull() || box.width() <= 0 || box.height() <= 0)
                return;
            // Scales to fit the box while keeping the aspect ratio, enlarging small images too,
            // and centres the result. For example, a 100 x 50 image in a 40 x 40 box gets scale
            // 0.4, becomes 40 x 20 and sits 10 down.
            const double scale = std::min(box.width() / image.width(), box.height() / image.height());
            const QSizeF size(image.width() * scale, image.height() * scale);
            DisplayItem item;
            item.kind = DisplayItem::Kind::Image;
            item.box = QRectF(box.left() + (box.width() - size.width()) / 2,
                box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
            item.resource = m_document.imageIndex(image);
            m_page->items.push_back(std::move(item));
        }

        // Caches the last font and its document index in front of Document::fontIndex.
        uint16_t fontIndex(const FontSpec &font)
        {
            // Consecutive texts mostly share a font; skip the table search then.
            if (m_lastFontValid && m_lastFont == font)
                return m_lastFontIndex;
            m_lastFont = font;
            m_lastFontIndex = m_document.fontIndex(font);
            m_lastFontValid = true;
            return m_lastFontIndex;
        }

        Document &m_document;
        const DisplayLocale &m_locale;
        std::shared_ptr<Page> m_page;
        QDateTime m_time;
        FontSpec m_lastFont;
        uint16_t m_lastFontIndex = 0;
        bool m_lastFontValid = false;
    };

} // namespace

// Holds the production state carried between step() calls.
struct Production::Private
{
    // `writer` binds to `*document`, so `document` must stay declared before `writer`, because
    // members are initialised in declaration order.
    Private(Production *q, Report &report)
        : q(q)
        , report(report)
        , document(std::make_shared<Document>())
        , layouter(report)
        , writer(*document, report.displayLocale())
    { }

    Production *q;
    Report &report;
    std::shared_ptr<Document> document;
    Layouter layouter;
    PageWriter writer;
    State state = State::NotStarted;

    // `row` is the index of the next detail row; `rows` is 1 when the report has no pipeline.
    int rows = 0;
    int row = 0;
    // The main report's calcs, reset at start and accumulated once per detail row.
    std::vector<DBCalc *> calcs;

    std::shared_ptr<Page> page; // the page being filled, not yet cached
    double cursor = 0; // mm from the paper's top: where the next band goes
    // The body runs from just below the page header down to the top of the page footer.
    double bodyTop = 0;
    double bodyBottom = 0;
    int linesOnPage = 0;
    // Item count of the last closed page, used to reserve room on the next one.
    size_t lastPageItems = 0;

    double left() const { return report.pageSetup().margins.left(); }
    double printableWidth() const
    {
        const PageSetup &setup = report.pageSetup();
        return setup.paperSize().width() - setup.margins.left() - setup.margins.right();
    }

    // Resets the calcs, runs the report's handler, sets the document info, moves the pipeline to
    // the first row and opens the first page, in that order.
    void start()
    {
        fonts::ensureSubstitutes();
        calcs.clear();
        collectCalcs(report.pageHeader(), calcs);
        collectCalcs(report.detail(), calcs);
        collectCalcs(report.pageFooter(), calcs);
        collectCalcs(report.summary(), calcs);
        for (DBCalc *calc : calcs)
            calc->reset();

        runHandler(report.beforePrint());
        DocumentInfo info = report.documentInfo();
        // A missing creation time is taken from the report's clock, when it has one.
        if (!info.created.isValid() && report.hasClock())
            info.created = report.now();
        document->setInfo(info);

        DataPipeline *pipeline = report.pipeline();
        rows = pipeline ? pipeline->rowCount() : 1;
        row = 0;
        if (pipeline && rows > 0)
            pipeline->moveTo(0);
        openPage();
        state = State::Detail;
    }

    void openPage()
    {
        const PageSetup &setup = report.pageSetup();
        auto next = std::make_shared<Page>();
        // Numbers continue from the pages already added to the document.
        next->number = document->pageCount() + 1;
        next->paperSize = setup.paperSize();
        next->items.reserve(lastPageItems); // pages of a list are alike
        page = next;
        // Each page records the time at its opening, and its PrintDateTime variables show that
        // time.
        writer.begin(page, report.now());

        cursor = setup.margins.top();
        Band &header = report.pageHeader();
        if (header.isVisible()) {
            runHandler(header.beforePrint());
            if (header.isVisible()) {
                const Section section = layouter.layoutBand(header, printableWidth());
                writer.write(section, left(), cursor);
                cursor += section.height;
            }
        }
        bodyTop = cursor;
        // The body stops above the footer's designed height, which is reserved even when the
        // footer is hidden.
        bodyBottom = setup.paperSize().height() - setup.margins.bottom() - report.pageFooter().height();
        linesOnPage = 0;
    }

    void closePage()
    {
        const PageSetup &setup = report.pageSetup();
        Band &footer = report.pageFooter();
        if (footer.isVisible()) {
            runHandler(footer.beforePrint());
            if (footer.isVisible()) {
                const Section section = layouter.layoutBand(footer, printableWidth());
                // The footer sits at a fixed place above the bottom margin, wherever the body
                // ended.
                writer.write(section, left(), setup.paperSize().height() - setup.margins.bottom() - footer.height());
            }
        }
        lastPageItems = page->items.size();
        // Only closed pages enter the document; pageAdded then reports the new count.
        document->addPage(page);
        page.reset();
        emit q->pageAdded(document->pageCount());
    }

    void newPage()
    {
        closePage();
        openPage();
    }

    void printDetailRow()
    {
        DataPipeline *pipeline = report.pipeline();
        Band &detail = report.detail();
        if (pipeline)
            pipeline->moveTo(row);
        // Calcs accumulate even when the detail band is hidden, so totals cover every row.
        for (DBCalc *calc : calcs)
            calc->accumulate();
        if (!detail.isVisible())
            return;
        // The line count is known before the line: break first, so the new
        // page's header is printed before this line's handler runs.
        if (detail.maxLinesPerPage() > 0 && linesOnPage >= detail.maxLinesPerPage())
            newPage();
        runHandler(detail.beforePrint());
        if (!detail.isVisible())
            return;
        const Section section = layouter.layoutBand(detail, printableWidth());
        // A band is never split; one taller than an empty page prints anyway.
        if (cursor + section.height > bodyBottom + 1e-9 && linesOnPage > 0)
            newPage();
        writer.write(section, left(), cursor);
        cursor += section.height;
        ++linesOnPage;
    }

    // In place of the detail lines of an empty pipeline, like one of them.
    void printNoData()
    {
        Band &band = report.noData();
        if (!band.isVisible() || band.elements().empty())
            return;
        runHandler(band.beforePrint());
        if (!band.isVisible())
            return;
        const Section section = layouter.layoutBand(band, printableWidth());
        writer.write(section, left(), cursor);
        cursor += section.height;
    }

    void printSummary()
    {
        DataPipeline *pipeline = report.pipeline();
        // The no-data band prints only for a pipeline with zero rows.
        if (pipeline && rows == 0)
            printNoData();
        // Moves back to the last row, so the summary sees its values.
        if (pipeline && rows > 0)
            pipeline->moveTo(rows - 1);
        Band &summary = report.summary();
        if (summary.isVisible()) {
            runHandler(summary.beforePrint());
            if (summary.isVisible())
                placeFlowing(layouter.layoutBand(summary, printableWidth()));
        }
        // Closing the page here ends the document.
        closePage();
    }

    // The summary may run over several pages. It breaks only between its
    // elements (and between the sections of a sub-report too tall for any
    // page); what follows a break keeps its distance to what came before.
    void placeFlowing(const Section &section)
    {
        // The whole section fits, so it is written in one piece.
        if (cursor + section.height <= bodyBottom + 1e-9) {
            writer.write(section, left(), cursor);
            cursor += section.height;
            return;
        }
        std::vector<const Laid *> order;
        for (const Laid &laid : section.elements)
            order.push_back(&laid);
        // Elements are placed in order of their top; the stable sort keeps design order when tops
        // are equal.
        std::stable_sort(order.begin(), order.end(), [](const Laid *a, const Laid *b) { return a->top < b->top; });

        // `offset` is the paper y of the section's origin on the current page. After a break it
        // moves, so that the following elements keep their distance to the one that caused it.
        double offset = cursor; // paper y of the section's origin
        double lowest = cursor;
        for (const Laid *laid : order) {
            const double y = offset + laid->top;
            const bool fits = y + laid->height <= bodyBottom + 1e-9;
            // A sub-report taller than the whole body is split between its sections.
            if (!fits && laid->element->kind() == Element::Kind::SubReport && laid->height > bodyBottom - bodyTop) {
                const double end = writeSplit(*laid, y);
                // For example, a sub-report with top 10 and height 300 that ends at 80 gives an
                // offset of -230, so an element designed at 315 lands at 85.
                offset = end - (laid->top + laid->height);
                lowest = end;
                continue;
            }
            // Fits, or would fit no better on a page of its own.
            if (fits || y <= bodyTop + 1e-9) {
                writer.write(*laid, left(), offset);
                lowest = std::max(lowest, y + laid->height);
                continue;
            }
            newPage();
            // Moves the origin so that this element starts at the top of the new body.
            offset = cursor - laid->top;
            writer.write(*laid, left(), offset);
            lowest = cursor + laid->height;
        }
        // The next band starts below the lowest element written on the last page.
        cursor = lowest;
    }

    // Writes a sub-report section by section from paper y `y`, breaking pages
    // between sections; returns the paper y of its end on the last page.
    double writeSplit(const Laid &laid, double y)
    {
        const double x = left() + laid.left;
        for (const Section &section : laid.sections) {
            if (y + section.height > bodyBottom + 1e-9 && y > bodyTop + 1e-9) {
                newPage();
                y = cursor;
            }
            writer.write(section, x, y);
            y += section.height;
        }
        return y;
    }
};

Production::Production(Report &report, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, report))
{ }

Production::~Production() = default;

Production::State Production::state() const
{
    return d->state;
}

// Each call does one unit of work. The first starts production, each Detail call prints one row,
// the call after the last row only switches to Summary, and the next one prints the summary and
// finishes. Done and Failed do nothing.
void Production::step()
{
    try {
        switch (d->state) {
        case State::NotStarted:
            d->start();
            break;
        case State::Detail:
            if (d->row < d->rows) {
                d->printDetailRow();
                ++d->row;
            } else {
                d->state = State::Summary;
            }
            break;
        case State::Summary:
            d->printSummary();
            d->state = State::Done;
            // `finished` carries the final page count.
            emit finished(d->document->pageCount());
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    } catch (...) {
        // The partly filled page is dropped; pages already added stay in the document. The
        // exception is then rethrown.
        d->state = State::Failed;
        d->page.reset();
        throw;
    }
}

void Production::produceUntil(int pages)
{
    // Steps until the document holds `pages` pages or atEnd() reports true, whichever comes first.
    while (!atEnd() && d->document->pageCount() < pages)
        step();
}

void Production::produceAll()
{
    while (!atEnd())
        step();
}

int Production::pageCount() const
{
    return d->document->pageCount();
}

int Production::rowsDone() const
{
    // Equals the number of detail rows already processed.
    return d->row;
}

int Production::rowCount() const
{
    // This is 0 before the first step.
    return d->rows;
}

std::shared_ptr<Document> Production::document() const
{
    // Shared, so the document can outlive the Production; it gains pages while production goes on.
    return d->document;
}

} // namespace platform::reporting
