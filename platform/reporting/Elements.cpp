// Layout elements and containers.
#include "platform/reporting/Elements.h"

#include "platform/compat/QtCompat.h"

#include "platform/reporting/Chart.h"
#include "platform/reporting/DataPipeline.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"

namespace platform::reporting {

// The element keeps a raw pointer to its container, which owns it through the unique_ptr list
// filled by add().
Element::Element(Kind kind, ElementContainer &container, const QRectF &geometry)
    : m_kind(kind)
    , m_container(&container)
    , m_geometry(geometry)
{ }

Element::~Element() = default;

void Element::setShiftRelativeTo(const Element *other, double gap)
{
    // A self reference would place the element below its own laid-out bottom, a circular
    // placement.
    if (other == this)
        throw ReportError(QStringLiteral("Um elemento não pode ser posicionado relativo a si mesmo"));
    // nullptr passes both checks and clears the reference. An element of another container, a
    // region's element included, is refused.
    if (other && &other->container() != m_container)
        throw ReportError(QStringLiteral("Posição relativa só entre elementos do mesmo grupo"));
    m_shiftRelativeTo = other;
    m_shiftGap = gap;
}

TextElement::TextElement(
    Kind kind, ElementContainer &container, const QRectF &geometry, const FontSpec &font, HAlign align)
    : Element(kind, container, geometry)
    , m_font(font)
    , m_alignment(align)
{ }

Label::Label(
    ElementContainer &container, const QRectF &geometry, const QString &caption, const FontSpec &font, HAlign align)
    : TextElement(Kind::Label, container, geometry, font, align)
    , m_caption(caption)
{ }

DBText::DBText(
    ElementContainer &container, const QRectF &geometry, const QString &field, const FontSpec &font, HAlign align)
    : TextElement(Kind::DBText, container, geometry, font, align)
    , m_field(field)
{ }

DataPipeline *DBText::pipeline() const
{
    // An own pipeline wins. Otherwise the body of the holding container decides, and a Region
    // shares its container's body, so a DBText inside a region reads the report's pipeline.
    return m_pipeline ? m_pipeline : container().body().pipeline();
}

SystemVariable::SystemVariable(
    ElementContainer &container, const QRectF &geometry, Type type, const FontSpec &font, HAlign align)
    : TextElement(Kind::SystemVariable, container, geometry, font, align)
    , m_type(type)
{ }

DBCalc::DBCalc(
    ElementContainer &container, const QRectF &geometry, const QString &field, const FontSpec &font, HAlign align)
    : TextElement(Kind::DBCalc, container, geometry, font, align)
    , m_field(field)
{ }

DataPipeline *DBCalc::pipeline() const
{
    return m_pipeline ? m_pipeline : container().body().pipeline();
}

void DBCalc::reset()
{
    // Both totals are cleared, so switching between Sum and Count after a reset starts from zero
    // either way.
    m_sum = 0;
    m_count = 0;
}

void DBCalc::accumulate()
{
    DataPipeline *source = pipeline();
    // Without a pipeline the row is ignored entirely, neither counted nor summed.
    if (!source)
        return;
    const QVariant v = source->value(m_field);
    if (platform::compat::holdsNoValue(v))
        return;
    // A value that is present but not a number counts without adding to the sum. Rows 2, "abc" and
    // null give count 2 and sum 2.
    ++m_count;
    bool ok = false;
    const double number = v.toDouble(&ok);
    if (ok)
        m_sum += number;
}

Shape::Shape(ElementContainer &container, const QRectF &geometry)
    : Element(Kind::Shape, container, geometry)
{ }

Line::Line(ElementContainer &container, const QRectF &geometry, Position position)
    : Element(Kind::Line, container, geometry)
    , m_position(position)
{ }

Image::Image(ElementContainer &container, const QRectF &geometry)
    : Element(Kind::Image, container, geometry)
{ }

ElementContainer::ElementContainer(ReportBody &body)
    : m_body(&body)
{ }

ElementContainer::~ElementContainer() = default;

// The container is passed as the first constructor argument. The returned reference stays valid as
// more elements are added, because the vector moves only the unique_ptrs, never the heap objects.
template <class T, class... Args> T &ElementContainer::add(Args &&...args)
{
    auto element = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T &ref = *element;
    m_elements.push_back(std::move(element));
    return ref;
}

Label &ElementContainer::addLabel(const QString &caption, const QRectF &mm, const FontSpec &font, HAlign align)
{
    return add<Label>(mm, caption, font, align);
}

DBText &ElementContainer::addDBText(const QString &field, const QRectF &mm, const FontSpec &font, HAlign align)
{
    return add<DBText>(mm, field, font, align);
}

SystemVariable &ElementContainer::addSystemVariable(
    SystemVariable::Type type, const QRectF &mm, const FontSpec &font, HAlign align)
{
    return add<SystemVariable>(mm, type, font, align);
}

DBCalc &ElementContainer::addDBCalc(const QString &field, const QRectF &mm, const FontSpec &font, HAlign align)
{
    return add<DBCalc>(mm, field, font, align);
}

Shape &ElementContainer::addShape(const QRectF &mm)
{
    return add<Shape>(mm);
}

Line &ElementContainer::addLine(const QRectF &mm, Line::Position position)
{
    return add<Line>(mm, position);
}

Image &ElementContainer::addImage(const QRectF &mm)
{
    return add<Image>(mm);
}

Region &ElementContainer::addRegion(const QRectF &mm)
{
    return add<Region>(mm);
}

SubReport &ElementContainer::addSubReport(const QRectF &mm)
{
    return add<SubReport>(mm);
}

Chart &ElementContainer::addChart(const QRectF &mm)
{
    return add<Chart>(mm);
}

// Depth first in the order added: an element's own name is checked before a region's contents are
// searched. With duplicate names the first one reached wins, and sub-reports are not searched.
Element *ElementContainer::findElement(const QString &name) const
{
    for (const auto &element : m_elements) {
        if (element->name() == name)
            return element.get();
        if (element->kind() == Element::Kind::Region) {
            if (Element *inner = static_cast<Region &>(*element).findElement(name))
                return inner;
        }
    }
    return nullptr;
}

// The region's own elements take the body of the region's container.
Region::Region(ElementContainer &container, const QRectF &geometry)
    : Element(Kind::Region, container, geometry)
    , ElementContainer(container.body())
{ }

// The child report is built from the root of the holding body and lives as long as the sub-report.
SubReport::SubReport(ElementContainer &container, const QRectF &geometry)
    : Element(Kind::SubReport, container, geometry)
    , m_report(std::make_unique<ChildReport>(container.body().root()))
{ }

// Defined here, where ChildReport is a complete type, as unique_ptr's deleter requires.
SubReport::~SubReport() = default;

} // namespace platform::reporting
