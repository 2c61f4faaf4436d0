// The TrueType font programs the PDF writer embeds: the measures a font
// descriptor needs, and subsets holding only the glyphs a document shows.
// Read from the tables of the very font the engine measures with (QRawFont),
// so the file shows what was laid out.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::reporting::pdf {

class TrueTypeFont
{
public:
    // A table by its four-letter tag; empty when the font has none.
    using TableSource = std::function<QByteArray(const char *tag)>;

    // Reads the tables; valid() tells whether they make a glyf font this
    // class can subset (a CFF-flavoured OpenType font cannot).
    explicit TrueTypeFont(const TableSource &tables);

    bool valid() const { return m_valid; }
    int unitsPerEm() const { return m_unitsPerEm; }
    int glyphCount() const { return m_glyphCount; }
    // In font units; glyphs past the font's count have none.
    int advance(uint32_t glyph) const;

    // For the font descriptor, in font units.
    int xMin() const { return m_xMin; }
    int yMin() const { return m_yMin; }
    int xMax() const { return m_xMax; }
    int yMax() const { return m_yMax; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int capHeight() const { return m_capHeight; }
    double italicAngle() const { return m_italicAngle; }
    bool fixedPitch() const { return m_fixedPitch; }
    // The PostScript name (name table, name 6), empty when the font has none.
    QString postScriptName() const { return m_postScriptName; }

    struct Subset
    {
        QByteArray program; // a complete font file
        std::vector<uint16_t> original; // new glyph -> glyph of the full font; [0] is .notdef
        std::vector<uint16_t> renumbered; // glyph of the full font -> new glyph; 0 when left out
    };
    // The glyphs `used` (indexes into the full font; out of range ones are
    // ignored) with .notdef and every component of a composite glyph, numbered
    // from 0 in their original order. The program keeps the tables a PDF
    // reader draws with (outlines, metrics, hinting) and drops the rest.
    Subset subset(const std::vector<uint16_t> &used) const;

private:
    QByteArray glyphData(uint32_t glyph) const;

    bool m_valid = false;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    int m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    int m_ascent = 0, m_descent = 0, m_capHeight = 0;
    double m_italicAngle = 0;
    bool m_fixedPitch = false;
    QString m_postScriptName;
    int m_longMetrics = 0; // hhea's numberOfHMetrics
    std::vector<uint32_t> m_offsets; // loca, glyphCount + 1 entries
    QByteArray m_head, m_hhea, m_maxp, m_hmtx, m_glyf, m_cvt, m_fpgm, m_prep;
};

} // namespace platform::reporting::pdf
