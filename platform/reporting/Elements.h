// The printable elements of a report layout (labels, database texts, shapes,
// lines, images, system variables, sums, regions, sub-reports) and the
// containers that hold them. Geometry is in millimetres relative to the
// container's top-left corner; font sizes and pen widths are in points.
// Elements are plain data that event handlers may change while a report is
// produced (visibility, captions, colours, placement).
#pragma once

#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Fonts.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace platform::reporting {

class ChildReport;
class DataPipeline;
class ElementContainer;
class ReportBody;

class Label;
class DBText;
class SystemVariable;
class DBCalc;
class Shape;
class Line;
class Image;
class Region;
class SubReport;
class Chart;

class Element
{
public:
    enum class Kind { Label, DBText, SystemVariable, DBCalc, Shape, Line, Image, Region, SubReport, Chart };

    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    Kind kind() const { return m_kind; }
    ElementContainer &container() const { return *m_container; }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Designed box, mm, relative to the container.
    const QRectF &geometry() const { return m_geometry; }
    void setGeometry(const QRectF &mm) { m_geometry = mm; }
    double left() const { return m_geometry.left(); }
    double top() const { return m_geometry.top(); }
    double width() const { return m_geometry.width(); }
    double height() const { return m_geometry.height(); }
    void setLeft(double mm) { m_geometry.moveLeft(mm); }
    void setTop(double mm) { m_geometry.moveTop(mm); }
    void setWidth(double mm) { m_geometry.setWidth(mm); }
    void setHeight(double mm) { m_geometry.setHeight(mm); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Free for handlers (a "done once" flag, for example).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Relative placement: the top becomes `gap` mm below the laid-out bottom
    // of `other` (an element of the same container), whatever `other` grew
    // to. A hidden `other` counts as zero height at its own place. nullptr
    // returns the element to its designed top.
    void setShiftRelativeTo(const Element *other, double gap);
    const Element *shiftRelativeTo() const { return m_shiftRelativeTo; }
    double shiftGap() const { return m_shiftGap; }

    // The height follows the band or region that holds the element (cells
    // of a line that grows with a wrapped text). A region that holds such a
    // child follows its own band too, so a cell inside a region is as tall
    // as the cells beside it.
    bool stretchesWithParent() const { return m_stretchWithParent; }
    void setStretchWithParent(bool on) { m_stretchWithParent = on; }

protected:
    Element(Kind kind, ElementContainer &container, const QRectF &geometry);

private:
    Kind m_kind;
    ElementContainer *m_container;
    QString m_name;
    QRectF m_geometry;
    bool m_visible = true;
    int m_tag = 0;
    const Element *m_shiftRelativeTo = nullptr;
    double m_shiftGap = 0;
    bool m_stretchWithParent = false;
};

// Common to every element that prints text.
class TextElement : public Element
{
public:
    const FontSpec &font() const { return m_font; }
    void setFont(const FontSpec &font) { m_font = font; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    HAlign alignment() const { return m_alignment; }
    void setAlignment(HAlign alignment) { m_alignment = alignment; }

    // The box takes the width of its text. It grows away from the side it is
    // aligned to: a right-aligned text keeps its right edge and grows to the
    // left, a centred one keeps its centre.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }

    // Breaks lines at blanks to fit the width (a word wider than the box after
    // its last comma, semicolon or slash that fits, else at the edge); the
    // element then grows downwards to hold every line, and a dynamic band or
    // region grows with it, keeping the room it was designed with under the
    // element.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }

    // Display format of numbers and date-times (see DisplayFormat.h).
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }

protected:
    TextElement(Kind kind, ElementContainer &container, const QRectF &geometry, const FontSpec &font, HAlign align);

private:
    FontSpec m_font;
    QColor m_textColor = Qt::black;
    HAlign m_alignment = HAlign::Left;
    bool m_autoSize = false;
    bool m_wordWrap = false;
    QString m_displayFormat;
};

// A caption is never cut by its own box: a text wider than the box is drawn
// whole, the box growing away from its aligned side (a centred one on both
// sides) as far as the band, region or block that holds it reaches.
class Label : public TextElement
{
public:
    Label(ElementContainer &container, const QRectF &geometry, const QString &caption, const FontSpec &font,
        HAlign align);
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

private:
    QString m_caption;
};

// A field of the current row of a pipeline (by default the pipeline of the
// report or sub-report that holds the element).
class DBText : public TextElement
{
public:
    DBText(
        ElementContainer &container, const QRectF &geometry, const QString &field, const FontSpec &font, HAlign align);
    const QString &field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }
    DataPipeline *pipeline() const; // own or the holder's
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

private:
    QString m_field;
    DataPipeline *m_pipeline = nullptr;
};

// Never cut: a text wider than its box (a page number past 99) grows the box
// to the left when right-aligned, around its centre when centred, to the right
// otherwise.
class SystemVariable : public TextElement
{
public:
    enum class Type {
        PrintDateTime, // the clock when the page is produced, through the display format
        PageNumber, // "3"
        PageText, // the page text form with the number, "Page 3"
    };
    SystemVariable(ElementContainer &container, const QRectF &geometry, Type type, const FontSpec &font, HAlign align);
    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    // %1 is the page number.
    const QString &pageTextForm() const { return m_pageTextForm; }
    void setPageTextForm(const QString &form) { m_pageTextForm = form; }

private:
    Type m_type;
    QString m_pageTextForm = QStringLiteral("Page %1");
};

// A sum or count of a field over the rows traversed so far by the report or
// sub-report that holds it; starts again at zero with every production.
class DBCalc : public TextElement
{
public:
    enum class Function { Sum, Count };
    DBCalc(
        ElementContainer &container, const QRectF &geometry, const QString &field, const FontSpec &font, HAlign align);
    const QString &field() const { return m_field; }
    Function function() const { return m_function; }
    void setFunction(Function function) { m_function = function; }
    DataPipeline *pipeline() const;
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    double value() const { return m_function == Function::Sum ? m_sum : double(m_count); }
    void reset();
    void accumulate(); // reads the current row

private:
    QString m_field;
    Function m_function = Function::Sum;
    DataPipeline *m_pipeline = nullptr;
    double m_sum = 0;
    long long m_count = 0;
};

// A rectangle; by default a thin black border with a white fill.
class Shape : public Element
{
public:
    Shape(ElementContainer &container, const QRectF &geometry);
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor &color) { m_penColor = color; }
    double penWidth() const { return m_penWidth; } // pt; 0 = no border
    void setPenWidth(double points) { m_penWidth = points; }
    QColor fillColor() const { return m_fillColor; } // transparent = no fill
    void setFillColor(const QColor &color) { m_fillColor = color; }

private:
    QColor m_penColor = Qt::black;
    double m_penWidth = 0.5;
    QColor m_fillColor = Qt::white;
};

// A rule along one edge of its box.
class Line : public Element
{
public:
    enum class Position { Top, Bottom, Left, Right };
    Line(ElementContainer &container, const QRectF &geometry, Position position);
    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    double weight() const { return m_weight; } // pt
    void setWeight(double points) { m_weight = points; }

private:
    Position m_position;
    QColor m_color = Qt::black;
    double m_weight = 0.75;
};

// A picture scaled to fit its box keeping its proportions, centred both ways.
class Image : public Element
{
public:
    Image(ElementContainer &container, const QRectF &geometry);
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    void clear() { m_image = QImage(); }

private:
    QImage m_image;
};

class ElementContainer
{
public:
    virtual ~ElementContainer();
    ElementContainer(const ElementContainer &) = delete;
    ElementContainer &operator=(const ElementContainer &) = delete;

    Label &addLabel(const QString &caption, const QRectF &mm, const FontSpec &font = {}, HAlign align = HAlign::Left);
    DBText &addDBText(const QString &field, const QRectF &mm, const FontSpec &font = {}, HAlign align = HAlign::Left);
    SystemVariable &addSystemVariable(
        SystemVariable::Type type, const QRectF &mm, const FontSpec &font = {}, HAlign align = HAlign::Left);
    DBCalc &addDBCalc(const QString &field, const QRectF &mm, const FontSpec &font = {}, HAlign align = HAlign::Left);
    Shape &addShape(const QRectF &mm);
    Line &addLine(const QRectF &mm, Line::Position position = Line::Position::Top);
    Image &addImage(const QRectF &mm);
    Region &addRegion(const QRectF &mm);
    SubReport &addSubReport(const QRectF &mm);
    Chart &addChart(const QRectF &mm); // Chart.h

    // In the order added, which is also the order of painting.
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    // By name, also inside regions (not inside sub-reports); nullptr when absent.
    Element *findElement(const QString &name) const;

    // The report or sub-report whose pipeline feeds this container.
    ReportBody &body() const { return *m_body; }

protected:
    explicit ElementContainer(ReportBody &body);

private:
    template <class T, class... Args> T &add(Args &&...args);

    ReportBody *m_body;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A container that moves and grows as one piece and is never split across
// pages; optional border and fill (none by default).
class Region : public Element, public ElementContainer
{
public:
    Region(ElementContainer &container, const QRectF &geometry);
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor &color) { m_penColor = color; }
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double points) { m_penWidth = points; }
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color) { m_fillColor = color; }

private:
    QColor m_penColor = Qt::black;
    double m_penWidth = 0;
    QColor m_fillColor = Qt::transparent;
};

// A block with its own data pipeline and its title, detail and closing
// sections, printed where it stands in its band; its height is what it
// prints. It stays on one page when it fits on one.
class SubReport : public Element
{
public:
    SubReport(ElementContainer &container, const QRectF &geometry);
    ~SubReport() override;
    ChildReport &report() { return *m_report; }
    const ChildReport &report() const { return *m_report; }

private:
    std::unique_ptr<ChildReport> m_report;
};

} // namespace platform::reporting
