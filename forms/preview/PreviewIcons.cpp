// Drawn toolbar pictures of the preview window.
#include "forms/preview/PreviewIcons_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace forms::preview_icons {

namespace {

    const QColor Navy(0, 0, 128);

    // Draws on a 32-unit square at every size the icon offers.
    QIcon drawn(const std::function<void(QPainter &)> &draw)
    {
        // Each pixmap is drawn in the same 32-unit space, scaled to its own size: at 16 px the
        // scale is 0.5, so the point (10, 6) lands on pixel (5, 3), and at 48 px it lands on (15,
        // 9).
        QIcon icon;
        for (const int size : { 16, 24, 32, 48 }) {
            QPixmap pixmap(size, size);
            // A new QPixmap has undefined contents, so it is cleared to transparent and only the
            // drawn shapes show in the icon.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(size / 32.0, size / 32.0);
            draw(painter);
            // The painting is finished before the pixmap is copied into the icon.
            painter.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    }

    // A filled triangle 10 units wide and 20 tall, from y 6 to 26 and centred on y 16. `x` is
    // always its left edge: pointing left, the tip is at x and the base at x + 10; pointing right,
    // the base is at x and the tip at x + 10.
    void triangle(QPainter &painter, bool pointingLeft, double x)
    {
        QPainterPath path;
        if (pointingLeft) {
            path.moveTo(x + 10, 6);
            path.lineTo(x, 16);
            path.lineTo(x + 10, 26);
        } else {
            path.moveTo(x, 6);
            path.lineTo(x + 10, 16);
            path.lineTo(x, 26);
        }
        path.closeSubpath();
        painter.fillPath(path, Navy);
    }

} // namespace

QIcon exitIcon()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(90, 60, 30), 2));
        p.setBrush(QColor(181, 136, 82));
        p.drawRect(QRectF(5, 3, 14, 26)); // the door
        p.setBrush(QColor(230, 200, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(16, 17), 1.5, 1.5);
        QPainterPath arrow; // leaving to the right
        arrow.moveTo(17, 13);
        arrow.lineTo(24, 13);
        arrow.lineTo(24, 8);
        arrow.lineTo(31, 16);
        arrow.lineTo(24, 24);
        arrow.lineTo(24, 19);
        arrow.lineTo(17, 19);
        arrow.closeSubpath();
        p.fillPath(arrow, QColor(200, 30, 30));
    });
}

QIcon printIcon()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10)); // sheet going in
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2); // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 19, 16, 10)); // sheet coming out
        p.setPen(QPen(Navy, 1));
        p.drawLine(QPointF(11, 23), QPointF(21, 23));
        p.drawLine(QPointF(11, 26), QPointF(19, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 170, 60));
        p.drawEllipse(QPointF(25, 15.5), 1.3, 1.3);
    });
}

QIcon firstPageIcon()
{
    return drawn([](QPainter &p) {
        // A bar from x 7 to 10, then a left-pointing triangle from 12 to 22: a bar with a triangle
        // pointing at it.
        p.fillRect(QRectF(7, 6, 3, 20), Navy);
        triangle(p, true, 12);
    });
}

QIcon priorPageIcon()
{
    // The triangle spans x 11 to 21, centred on the 32-unit square, as in nextPageIcon.
    return drawn([](QPainter &p) { triangle(p, true, 11); });
}

QIcon nextPageIcon()
{
    return drawn([](QPainter &p) { triangle(p, false, 11); });
}

QIcon lastPageIcon()
{
    return drawn([](QPainter &p) {
        // The mirror of firstPageIcon: a triangle from x 10 to 20, then a bar from 22 to 25.
        triangle(p, false, 10);
        p.fillRect(QRectF(22, 6, 3, 20), Navy);
    });
}

} // namespace forms::preview_icons
