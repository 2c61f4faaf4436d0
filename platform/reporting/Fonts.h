// Fonts of printed reports: what a layout asks for (family, points, style),
// the Arial -> Liberation Sans substitution and text measures in millimetres.
#pragma once

#include <QFont>
#include <QString>

namespace platform::reporting {

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8; // pt
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec &) const = default;

    static FontSpec arial(double points, bool bold = false, bool italic = false)
    {
        return FontSpec { QStringLiteral("Arial"), points, bold, italic, false };
    }
};

namespace fonts {

    // Layouts are drawn with Arial. Where Arial is not installed, Liberation Sans
    // (same advance widths) stands in, so that measures and line breaks match the
    // machines that have it. Idempotent; the engine calls it before measuring.
    void ensureSubstitutes();

    // Drops the measuring caches and the application's call-back that would
    // drop them at its end. A library holding the engine calls it before it is
    // unloaded from a process whose application object lives on.
    void releaseCaches();

    // A font for painting at `pointSize` points on a device whose logical
    // resolution is the painter's; hinting is off so that widths scale linearly
    // and text laid out in millimetres keeps its width at every zoom.
    QFont toQFont(const FontSpec &face, double pointSize);
    inline QFont toQFont(const FontSpec &face)
    {
        return toQFont(face, face.pointSize);
    }

    // Fonts are measured, and drawn, at 720 dpi: a face's pixel size is then
    // 10 px per point, a whole number for every size a layout uses (whole and
    // half points), so no size is rounded and widths scale exactly with the zoom;
    // glyphs stay small enough for the font engine's glyph cache. Devices draw
    // through a scaling transform from that reference (PagePainter).
    constexpr int ReferenceDpi = 720;

    // Measures in millimetres. Need a QGuiApplication.
    double textWidth(const FontSpec &face, const QString &text);
    double lineHeight(const FontSpec &face); // ascent + descent, the height of one line
    double ascent(const FontSpec &face); // top of the line to the baseline

} // namespace fonts
} // namespace platform::reporting
