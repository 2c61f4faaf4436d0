// Fonts of printed reports: what a layout asks for (family, points, style),
// the Arial -> Liberation Sans substitution and text measures in millimetres.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

class QThread;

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

    // The measures of one face in millimetres, taken when the face is first
    // asked for (every Latin-1 advance at once), so that pages can be painted
    // on several threads reading them. Text is not shaped (no kerning, no
    // ligatures): a Latin-1 text is as wide as the sum of its characters.
    class FaceMetrics
    {
    public:
        explicit FaceMetrics(const FontSpec &face);
        ~FaceMetrics();
        FaceMetrics(const FaceMetrics &) = delete;
        FaceMetrics &operator=(const FaceMetrics &) = delete;

        const FontSpec &face() const { return m_face; }
        double textWidth(const QString &text) const;
        double lineHeight() const { return m_lineHeight; } // ascent + descent, the height of one line
        double ascent() const { return m_ascent; } // top of the line to the baseline
        // One Latin-1 character's advance in reference pixels (ReferenceDpi),
        // as textWidth sums them: for writers that place every glyph.
        double latin1Advance(uint8_t code) const { return m_advances[code]; }

    private:
        double otherTextWidth(const QString &text) const;

        FontSpec m_face;
        QFont m_font;
        QThread *m_owner; // the thread whose font engines m_font's measures use
        double m_lineHeight = 0;
        double m_ascent = 0;
        double m_advances[256]; // Latin-1, reference pixels
    };

    // The face's measures, kept until releaseCaches() or the application's
    // end. Any thread may ask. Needs a QGuiApplication.
    const FaceMetrics &metrics(const FontSpec &face);

    inline double textWidth(const FontSpec &face, const QString &text)
    {
        return metrics(face).textWidth(text);
    }
    inline double lineHeight(const FontSpec &face)
    {
        return metrics(face).lineHeight();
    }
    inline double ascent(const FontSpec &face)
    {
        return metrics(face).ascent();
    }

} // namespace fonts
} // namespace platform::reporting
