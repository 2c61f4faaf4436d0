// Replays a page's display list on any paint device.
#include "platform/reporting/PagePainter.h"

#include "platform/reporting/DisplayList.h"

#include <QPaintDevice>
#include <QPainter>
#include <vector>

namespace platform::reporting {

namespace {

    constexpr double MmPerPoint = 25.4 / 72.0;

} // namespace

void paintPage(QPainter &painter, const Document &document, const Page &page, double pxPerMm, QPointF origin)
{
    // Everything is drawn in reference units (1/720 in) through one scaling
    // transform, so text uses the very font sizes it was measured with and
    // keeps its width at any zoom on any device.
    constexpr double UnitsPerMm = fonts::ReferenceDpi / 25.4;
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    const double pointScale = double(fonts::ReferenceDpi) / deviceDpi; // point size -> reference pixel size
    const auto toUnits = [&](const QRectF &mm) {
        return QRectF(mm.left() * UnitsPerMm, mm.top() * UnitsPerMm, mm.width() * UnitsPerMm, mm.height() * UnitsPerMm);
    };
    const auto penFor = [&](QRgb color, float points, bool dashed) {
        QPen pen { QColor::fromRgba(color) };
        pen.setWidthF(points * MmPerPoint * UnitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // In pen widths: dashes of 3, gaps of 2, on every device alike.
        if (dashed)
            pen.setDashPattern({ 3.0, 2.0 });
        return pen;
    };

    painter.save();
    painter.translate(origin);
    painter.scale(pxPerMm / UnitsPerMm, pxPerMm / UnitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The painter's pen, brush and font are set only when an item needs other
    // ones than it has: a PDF page then carries a graphics state per change, not
    // per item. Tracked from the page's start, whatever the painter had before.
    // Text is filled with its pen's colour alone (width, cap and join draw
    // nothing), so a text keeps the rules' pen when the colour is the same.
    enum class PenKind { Unset, None, Text, Stroke };
    struct PenState
    {
        PenKind kind = PenKind::Unset;
        QRgb color = 0;
        float points = 0; // Stroke: width, 0 = the device's thinnest line
        bool dashed = false;
        bool operator==(const PenState &) const = default;
    } pen;
    bool brushSet = false;
    QRgb brush = 0; // alpha 0 = none
    int currentFont = -1;

    const auto useStroke = [&](QRgb color, float points, bool dashed) {
        const PenState wanted { PenKind::Stroke, color, points, dashed };
        if (pen == wanted)
            return;
        painter.setPen(penFor(color, points, dashed));
        pen = wanted;
    };
    const auto useNoPen = [&] {
        if (pen.kind == PenKind::None)
            return;
        painter.setPen(Qt::NoPen);
        pen = { PenKind::None, 0, 0, false };
    };
    const auto useTextPen = [&](QRgb color) {
        if ((pen.kind == PenKind::Text || (pen.kind == PenKind::Stroke && !pen.dashed)) && pen.color == color)
            return;
        painter.setPen(QColor::fromRgba(color));
        pen = { PenKind::Text, color, 0, false };
    };
    const auto useBrush = [&](QRgb fill) {
        if (!qAlpha(fill))
            fill = 0;
        if (brushSet && brush == fill)
            return;
        painter.setBrush(fill ? QBrush(QColor::fromRgba(fill)) : QBrush(Qt::NoBrush));
        brush = fill;
        brushSet = true;
    };

    // Fonts and measures of the page, looked up once per font.
    std::vector<QFont> fontCache(size_t(document.fontCount()));
    std::vector<const fonts::FaceMetrics *> measures(size_t(document.fontCount()), nullptr);

    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            const fonts::FaceMetrics *&metrics = measures[item.resource];
            if (!metrics) {
                const FontSpec &face = document.font(item.resource);
                metrics = &fonts::metrics(face);
                fontCache[item.resource] = fonts::toQFont(face, face.pointSize * pointScale);
            }
            if (item.resource != currentFont) {
                painter.setFont(fontCache[item.resource]);
                currentFont = item.resource;
            }
            useTextPen(item.color);
            // Placed with the layout's own measures: one line, top-aligned,
            // cut at the box only when it does not fit (as the layout saw it).
            const double width = metrics->textWidth(item.text);
            double x = item.box.left();
            if (item.align == HAlign::Right)
                x = item.box.right() - width;
            else if (item.align == HAlign::Center)
                x = item.box.left() + (item.box.width() - width) / 2;
            const QPointF baseline(x * UnitsPerMm, (item.box.top() + metrics->ascent()) * UnitsPerMm);
            const bool cut
                = item.clip && (width > item.box.width() + 1e-6 || metrics->lineHeight() > item.box.height() + 1e-6);
            if (cut) {
                painter.save(); // restore() gives back the same pen, brush and font
                painter.setClipRect(toUnits(item.box), Qt::IntersectClip);
                painter.drawText(baseline, item.text);
                painter.restore();
            } else {
                painter.drawText(baseline, item.text);
            }
            break;
        }
        case DisplayItem::Kind::Rect:
            if (item.penWidth > 0)
                useStroke(item.color, item.penWidth, item.dashed);
            else
                useNoPen();
            useBrush(item.fill);
            painter.drawRect(toUnits(item.box));
            break;
        case DisplayItem::Kind::Line: {
            useStroke(item.color, item.penWidth, item.dashed);
            const QRectF line = toUnits(item.box);
            painter.drawLine(line.topLeft(), line.topLeft() + QPointF(line.width(), line.height()));
            break;
        }
        case DisplayItem::Kind::Image: {
            // A copy of its own (the pixels stay shared): pages may be painted
            // on several threads at once, and Qt's images are safe to share
            // between threads only as separate instances.
            const QImage image = document.image(item.resource);
            painter.drawImage(toUnits(item.box), image);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace platform::reporting
