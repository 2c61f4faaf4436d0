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
    const auto penFor = [&](QRgb color, float points) {
        QPen pen { QColor::fromRgba(color) };
        pen.setWidthF(points * MmPerPoint * UnitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    };

    painter.save();
    painter.translate(origin);
    painter.scale(pxPerMm / UnitsPerMm, pxPerMm / UnitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    std::vector<QFont> fontCache(size_t(document.fontCount()));
    std::vector<bool> fontReady(size_t(document.fontCount()), false);
    int currentFont = -1;
    QRgb currentTextColor = 0;
    bool textPenSet = false;

    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            const FontSpec &face = document.font(item.resource);
            if (item.resource != currentFont) {
                if (!fontReady[item.resource]) {
                    fontCache[item.resource] = fonts::toQFont(face, face.pointSize * pointScale);
                    fontReady[item.resource] = true;
                }
                painter.setFont(fontCache[item.resource]);
                currentFont = item.resource;
            }
            if (!textPenSet || currentTextColor != item.color) {
                painter.setPen(QColor::fromRgba(item.color));
                currentTextColor = item.color;
                textPenSet = true;
            }
            // Placed with the layout's own measures: one line, top-aligned,
            // cut at the box only when it does not fit (as the layout saw it).
            const double width = fonts::textWidth(face, item.text);
            double x = item.box.left();
            if (item.align == HAlign::Right)
                x = item.box.right() - width;
            else if (item.align == HAlign::Center)
                x = item.box.left() + (item.box.width() - width) / 2;
            const QPointF baseline(x * UnitsPerMm, (item.box.top() + fonts::ascent(face)) * UnitsPerMm);
            const bool cut
                = item.clip && (width > item.box.width() + 1e-6 || fonts::lineHeight(face) > item.box.height() + 1e-6);
            if (cut) {
                painter.save();
                painter.setClipRect(toUnits(item.box), Qt::IntersectClip);
                painter.drawText(baseline, item.text);
                painter.restore();
            } else {
                painter.drawText(baseline, item.text);
            }
            break;
        }
        case DisplayItem::Kind::Rect:
            painter.setPen(item.penWidth > 0 ? penFor(item.color, item.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(toUnits(item.box));
            textPenSet = false;
            break;
        case DisplayItem::Kind::Line: {
            painter.setPen(penFor(item.color, item.penWidth));
            const QRectF line = toUnits(item.box);
            painter.drawLine(line.topLeft(), line.topLeft() + QPointF(line.width(), line.height()));
            textPenSet = false;
            break;
        }
        case DisplayItem::Kind::Image:
            painter.drawImage(toUnits(item.box), document.image(item.resource));
            break;
        }
    }
    painter.restore();
}

} // namespace platform::reporting
