// Display lists to PDF. The calling thread resolves the fonts, finds the
// glyphs every page shows (so subsets and their numbering are known before a
// page is written) and writes the file in order; pages are turned into
// content streams and compressed by a pool of workers meanwhile.
//
// Geometry follows the page painter on Qt's PDF device: the paper is the
// standard size Qt matches (whole points), y grows down from the top edge of
// that paper, texts sit on the baseline the layout measured (the box's top
// plus the ascent), rectangles stroke centred on their edges.
#include "platform/reporting/pdf/PdfWriter.h"

#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Fonts.h"
#include "platform/reporting/PdfMetadata.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/pdf/Deflate.h"
#include "platform/reporting/pdf/TrueType.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRawFont>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::reporting::pdf {

namespace {

    // Converts the display list's millimetres to PDF points: 210 mm becomes 595.28 pt.
    constexpr double PtPerMm = 72.0 / 25.4;
    // Readers of PDF 1.4 (and PDF/A-1) take reals up to this magnitude.
    constexpr double Largest = 32767.0;

    // ---- Number and text output ------------------------------------------

    void appendInt(std::string &out, long long value)
    {
        // 24 places hold the 20 digits of any 64-bit magnitude. Digits are collected least
        // significant first.
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        // The magnitude is taken in unsigned arithmetic, so the most negative value keeps its
        // magnitude instead of overflowing a signed negation.
        unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // A do-while loop, so zero still writes one digit, "0".
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (negative)
            out += '-';
        // Digits come out in reverse order of collection: for 305 the buffer holds "503" and "305"
        // is written.
        while (n)
            out += digits[--n];
    }

    // A fixed-point number written as the shortest decimal: with two
    // decimals 12345 -> "123.45", 50 -> ".5".
    void appendFixed(std::string &out, long long scaled, int decimals)
    {
        // The sign is written first and the rest works on the magnitude. Callers clamp their
        // values first, so the magnitude stays small.
        if (scaled < 0) {
            out += '-';
            scaled = -scaled;
        }
        // unit is 10 to the power of decimals. Callers pass at most 7 decimals, which fits the
        // 8-place digit buffer below.
        long long unit = 1;
        for (int i = 0; i < decimals; ++i)
            unit *= 10;
        const long long whole = scaled / unit;
        long long fraction = scaled % unit;
        // A zero whole part is left out only when a fraction follows: 50 with two decimals gives
        // ".5", while 0 gives "0".
        if (whole || !fraction)
            appendInt(out, whole);
        if (fraction) {
            out += '.';
            char digits[8];
            int n = decimals;
            // The fraction is filled from its last place backwards, which keeps leading zeros: 5
            // with two decimals gives "05", written ".05".
            for (int i = decimals - 1; i >= 0; --i) {
                digits[i] = char('0' + fraction % 10);
                fraction /= 10;
            }
            // Trailing zeros are dropped, keeping at least one digit. The fraction is nonzero
            // here, so its last kept digit is never a zero.
            while (n > 1 && digits[n - 1] == '0')
                --n;
            out.append(digits, size_t(n));
        }
    }

    // Used for line widths, font sizes and dash lengths, which are all kept in hundredths of a
    // point.
    void appendHundredths(std::string &out, long long hundredths)
    {
        appendFixed(out, hundredths, 2);
    }

    // NaN and infinities become 0. Values are clamped to the range readers accept before scaling:
    // 10.5 pt gives 1050, and 40000 pt gives 3276700.
    long long hundredths(double value)
    {
        if (!std::isfinite(value))
            return 0;
        return std::llround(std::clamp(value, -Largest, Largest) * 100.0);
    }

    // Reference pixels (1/720 in) to whole 1/64 parts, cut down as Qt's
    // layout cuts a text's origin.
    long long onGrid(double referencePixels)
    {
        // floor, not rounding, so the value always moves toward minus infinity: 1.01 reference
        // pixels is 64.64 parts, cut to 64, and -0.01 becomes -1.
        if (!std::isfinite(referencePixels))
            return 0;
        return static_cast<long long>(std::floor(std::clamp(referencePixels, -Largest * 10.0, Largest * 10.0) * 64.0));
    }

    // Coordinates: thousandths of a point, so an edge falls on the pixel
    // rows Qt's writer's edges fall on when a page is rasterised.
    void appendNumber(std::string &out, double value)
    {
        // A non-finite value is written as 0. Otherwise the value is rounded to thousandths:
        // 12.3456 becomes 12346, written "12.346".
        if (!std::isfinite(value))
            value = 0;
        appendFixed(out, std::llround(std::clamp(value, -Largest, Largest) * 1000.0), 3);
    }

    // An 8-bit channel is mapped to a 0..1 value with at most three decimals: 128 gives 502
    // thousandths, written ".502"; 51 gives ".2"; 0 and 255 give "0" and "1".
    void appendColor(std::string &out, QRgb color, bool stroke)
    {
        const auto component = [&](int c) {
            // Three decimals: every 8-bit level stays apart.
            const long long thousandths = std::llround(c * 1000.0 / 255.0);
            if (thousandths == 0) {
                out += '0';
            } else if (thousandths == 1000) {
                out += '1';
            } else {
                out += '.';
                // The three digits of the thousandths, with trailing zeros then trimmed. The 0 and
                // 1000 cases were handled above, so a leading point is always right here.
                char d[3] = { char('0' + thousandths / 100), char('0' + thousandths / 10 % 10),
                    char('0' + thousandths % 10) };
                int n = 3;
                while (n > 1 && d[n - 1] == '0')
                    --n;
                out.append(d, size_t(n));
            }
        };
        // A grey (all three channels equal) uses the one-component gray operators G and g, which
        // are shorter than the RGB form.
        if (qRed(color) == qGreen(color) && qGreen(color) == qBlue(color)) {
            component(qRed(color));
            out += stroke ? " G\n" : " g\n";
            return;
        }
        // Other colours use the RG and rg operators, with stroke choosing the stroking or the
        // filling form.
        component(qRed(color));
        out += ' ';
        component(qGreen(color));
        out += ' ';
        component(qBlue(color));
        out += stroke ? " RG\n" : " rg\n";
    }

    // Writes the low 16 bits as four uppercase hex digits, as glyph codes in text strings and the
    // ToUnicode map need: glyph 26 gives "001A".
    void appendHex4(std::string &out, unsigned value)
    {
        static const char digits[] = "0123456789ABCDEF";
        out += digits[(value >> 12) & 0xf];
        out += digits[(value >> 8) & 0xf];
        out += digits[(value >> 4) & 0xf];
        out += digits[value & 0xf];
    }

    // Object numbers, sizes and offsets are written as plain decimal text.
    QByteArray number(long long value)
    {
        return QByteArray::number(value);
    }

    // An indirect reference to generation 0, the only generation this writer produces: 12 gives
    // "12 0 R".
    QByteArray reference(int object)
    {
        return number(object) + " 0 R";
    }

    // A name's characters as PDF allows them bare; others are left out.
    QByteArray pdfName(const QString &text)
    {
        // Only printable ASCII outside the delimiters and '#' is kept, so no escaping is needed:
        // "Times New Roman" gives "TimesNewRoman". A name made only of other characters comes out
        // empty.
        QByteArray name;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u > 0x20 && u < 0x7f && !QByteArray("()<>[]{}/%#").contains(char(u)))
                name += char(u);
        }
        return name;
    }

    // Visits each code point of a UTF-16 string, merging surrogate pairs into one code.
    template <typename Visit>
    void forEachCodePoint(const QString &text, Visit visit)
    {
        // A lone surrogate is visited as its own 16-bit code unit.
        const qsizetype size = text.size();
        const QChar *chars = text.constData();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t code = chars[i].unicode();
            int units = 1;
            // A pair is merged only when the high surrogate is directly followed by a low one
            // inside the string.
            if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
                units = 2;
            }
            // The visitor gets the code, a pointer to its first code unit and how many units it
            // spans (1 or 2). The glyph lookup uses the last two to ask Qt about the exact units.
            visit(code, chars + i, units);
            // Skips the low surrogate of a pair that was just consumed.
            i += units - 1;
        }
    }

    // Characters a line of text draws nothing for.
    bool drawsNothing(char32_t code)
    {
        // C0 control characters, tab included, and DEL get no glyph. Their measured advance still
        // counts toward where the next glyph goes.
        return code < 0x20 || code == 0x7f;
    }

    // ---- Fonts --------------------------------------------------------------

    // One font program (a family in one style), shared by every size of it.
    struct Face
    {
        // The raw font used to find glyphs for characters and to read the tables of the font
        // program.
        QRawFont raw;
        std::unique_ptr<TrueTypeFont> font;
        // Glyph of each code below 256, filled in one call when the face is created. 0 stands for
        // a code the font does not map.
        std::array<uint16_t, 256> latin1 {};
        std::unordered_map<char32_t, uint16_t> others; // filled before the pages, read-only after
        // One flag per glyph of the full font, set while the pages are scanned. It drives which
        // glyphs the subset keeps.
        std::vector<uint8_t> used; // by glyph of the full font
        std::vector<char32_t> unicode; // by glyph of the full font: the first character shown with it
        // The subset's maps between full-font and new glyph numbers, plus its program. New glyph
        // numbers are the CIDs written in text strings.
        TrueTypeFont::Subset subset;
        QByteArray baseFont; // TAG+PostScriptName
        // The face owns four consecutive object numbers starting here.
        int firstObject = 0; // descriptor, program, ToUnicode, CIDSet

        // Codes that were not seen while the pages were scanned map to glyph 0. Workers only read
        // the maps, which were filled before they started.
        uint16_t glyph(char32_t code) const
        {
            if (code < 256)
                return latin1[code];
            const auto found = others.find(code);
            return found == others.end() ? 0 : found->second;
        }
    };

    // A face at one size: a font dictionary of its own, whose widths are the
    // engine's advances at that size, so a text needs no glyph positions.
    // The sizes of a face share its embedded program.
    struct SizedFont
    {
        // Index into Context::faces.
        int face = 0;
        long long size = 0; // hundredths of a point
        const fonts::FaceMetrics *metrics = nullptr;
        // Pushed in the order of the subset's original glyphs, so index i is new glyph i, which is
        // also CID i.
        std::vector<long long> widths; // by new glyph, thousandths of 1/1000 em
        // The Type0 font takes this number and its CIDFont takes the next one.
        int firstObject = 0; // Type0, CIDFont
    };

    // A font of the document (family, style, size) on its face.
    struct FontUse
    {
        int face = -1; // -1: not shown by any page written
        // Index into Context::sizes. Index plus one gives the font's /F resource name.
        int sized = -1;
        const fonts::FaceMetrics *metrics = nullptr;
        long long size = 0; // hundredths of a point
        bool underline = false;
        double underlinePosition = 0; // pt below the baseline
        double underlineThickness = 0; // pt
    };

    struct ImageUse
    {
        int object = 0; // 0: not shown
        int name = 0; // /Im<name>
    };

    // What every page's content stream reads, read-only while workers run.
    struct Context
    {
        // Each face is added once per font program, keyed by family, style name, weight and style.
        std::vector<Face> faces;
        std::vector<SizedFont> sizes;
        std::vector<FontUse> fonts; // by document font index
        std::vector<ImageUse> images; // by document image index
    };

    // The paper Qt's PDF device gives a produced page: the standard size it
    // matches, in whole points; y is measured down from its top edge.
    QSizeF paperPoints(const Page &page)
    {
        // A missing, non-positive or oversized paper (over 5000 mm) falls back to A4 in points.
        const QSizeF size = page.paperSize;
        if (!(size.width() > 0) || !(size.height() > 0) || size.width() > 5000 || size.height() > 5000)
            return QSizeF(595, 842);
        // The fuzzy match snaps a size close to a standard one onto that standard, so 210 by 297
        // mm yields 595 by 842 points. Orientation follows which side is longer.
        const QPageLayout layout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
            size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
            QPageLayout::Millimeter);
        const QRect points = layout.fullRectPoints();
        // The point sizes are whole numbers, kept at least 1 so a page is never empty.
        return QSizeF(std::max(1, points.width()), std::max(1, points.height()));
    }

    // ---- Content streams ----------------------------------------------------

    class ContentWriter
    {
    public:
        // paperHeight is in points and flips the display list's downward y into PDF's upward y.
        ContentWriter(const Context &context, double paperHeight)
            : m_context(context)
            , m_height(paperHeight)
        {
            // 64 KiB up front spares most pages repeated reallocation of the stream.
            m_out.reserve(64 * 1024);
        }

        // An open BT is closed first so the stream never ends inside a text object. The writer's
        // buffer is moved out, so each writer serves one page.
        std::string take()
        {
            endText();
            return std::move(m_out);
        }

        // Kinds not listed in the switch write nothing.
        void item(const DisplayItem &item)
        {
            switch (item.kind) {
            case DisplayItem::Kind::Text:
                text(item);
                break;
            case DisplayItem::Kind::Rect:
                rect(item);
                break;
            case DisplayItem::Kind::Line:
                line(item);
                break;
            case DisplayItem::Kind::Image:
                image(item);
                break;
            }
        }

    private:
        // The graphics state already written to the stream, so unchanged settings are not
        // repeated. The initial values equal PDF's defaults: black, a 1 pt line, solid, and no
        // font.
        struct State
        {
            QRgb fill = 0x000000; // rgb only
            QRgb stroke = 0x000000;
            long long lineWidth = 100; // hundredths of a point
            long long dash = 0; // hundredths of a point a dash unit; 0 solid
            int font = -1; // SizedFont index
        };

        // x needs only scaling. y is also flipped: 10 mm down an 842 pt page becomes 842 - 28.35 =
        // 813.65 pt.
        double x(double mm) const { return mm * PtPerMm; }
        double y(double mm) const { return m_height - mm * PtPerMm; }

        // Only the RGB bits are compared and written, so any alpha that is not zero is drawn as
        // opaque.
        void setFill(QRgb color)
        {
            color &= 0xffffff;
            if (color == m_state.fill)
                return;
            appendColor(m_out, color, false);
            m_state.fill = color;
        }

        void setStroke(QRgb color, float points, bool dashed)
        {
            color &= 0xffffff;
            if (color != m_state.stroke) {
                appendColor(m_out, color, true);
                m_state.stroke = color;
            }
            // Negative widths become 0. A 0.5 pt pen is stored as 50 and written as "0.5 w".
            const long long width = std::max(0ll, hundredths(points));
            if (width != m_state.lineWidth) {
                appendHundredths(m_out, width);
                m_out += " w\n";
                m_state.lineWidth = width;
            }
            // Dashes of 3 pen widths, gaps of 2; the thinnest pen dashes as a
            // half-point one.
            const long long unit = dashed ? (width > 0 ? width : 50) : 0;
            // Switching from dashed to solid writes an empty dash array, which restores solid
            // lines.
            if (unit != m_state.dash) {
                if (unit) {
                    m_out += '[';
                    appendHundredths(m_out, 3 * unit);
                    m_out += ' ';
                    appendHundredths(m_out, 2 * unit);
                    m_out += "] 0 d\n";
                } else {
                    m_out += "[] 0 d\n";
                }
                m_state.dash = unit;
            }
        }

        // re takes the lower-left corner, so the flipped y is that of the box's bottom edge (top
        // plus height). Width and height only need scaling.
        void appendBox(const QRectF &box)
        {
            appendNumber(m_out, x(box.left()));
            m_out += ' ';
            appendNumber(m_out, y(box.top() + box.height()));
            m_out += ' ';
            appendNumber(m_out, box.width() * PtPerMm);
            m_out += ' ';
            appendNumber(m_out, box.height() * PtPerMm);
            m_out += " re";
        }

        // BT resets the text line matrix to the origin, so the tracked line start is reset with
        // it. Td offsets are relative to that start.
        void beginText()
        {
            if (m_inText)
                return;
            m_out += "BT\n";
            m_inText = true;
            m_lineX = m_lineY = 0;
        }

        // Path, clip and image operators are not allowed inside BT..ET, so every non-text item
        // calls this first.
        void endText()
        {
            if (!m_inText)
                return;
            m_out += "ET\n";
            m_inText = false;
        }

        // Skipped when the font index is out of range, the text is empty, or the colour is fully
        // transparent.
        void text(const DisplayItem &item)
        {
            if (item.resource >= m_context.fonts.size() || item.text.isEmpty() || qAlpha(item.color) == 0)
                return;
            const FontUse &use = m_context.fonts[item.resource];
            // A font whose face was never resolved was not met in the page scan, so it has no
            // subset to draw with.
            if (use.face < 0 || !use.metrics)
                return;
            const Face &face = m_context.faces[size_t(use.face)];
            const SizedFont &sized = m_context.sizes[size_t(use.sized)];
            const fonts::FaceMetrics &metrics = *use.metrics;
            const QRectF &box = item.box;

            // Widths here are in millimetres, as the box is. A text centred in a 50 mm box with a
            // 20 mm width starts 15 mm from the box's left edge.
            const double width = metrics.textWidth(item.text);
            double left = box.left();
            if (item.align == HAlign::Right)
                left = box.right() - width;
            else if (item.align == HAlign::Center)
                left = box.left() + (box.width() - width) / 2;
            const double baseline = box.top() + metrics.ascent();
            // A clip is written only when the text overflows the box by more than a rounding
            // tolerance, so most texts need no q/Q pair.
            const bool cut
                = item.clip && (width > box.width() + 1e-6 || metrics.lineHeight() > box.height() + 1e-6);

            // Q restores colour, line width, dash and font to their values at q, so the tracked
            // state must be put back to match, or later items would skip settings they need.
            State saved;
            if (cut) {
                endText();
                saved = m_state;
                // The box becomes the clip path. n ends the path without painting it.
                m_out += "q ";
                appendBox(box);
                m_out += " W n\n";
            }
            setFill(item.color);
            beginText();
            // Tf is written only when the sized font changes: sized font 0 at 1050 hundredths is
            // written "/F1 10.5 Tf".
            if (use.sized != m_state.font) {
                m_out += "/F";
                appendInt(m_out, use.sized + 1);
                m_out += ' ';
                appendHundredths(m_out, use.size);
                m_out += " Tf\n";
                m_state.font = use.sized;
            }
            // A text starts where Qt's writer starts it: its origin in
            // reference pixels (1/720 in) cut down to whole 1/64 parts, as
            // Qt's layout takes it (1/640 pt; seven decimals write it
            // exactly); text extraction then finds the same columns.
            constexpr double UnitsPerMm = fonts::ReferenceDpi / 25.4;
            // With reference pixels at 1/720 in, a baseline 100 reference pixels down is py = 6400
            // parts.
            const long long px = onGrid(left * UnitsPerMm), py = onGrid(baseline * UnitsPerMm);
            // One 1/64 reference pixel is 1/640 pt, which is 15625 units of 1e-7 pt. For py = 6400
            // that is 1e8 units, 10 pt below the top edge, subtracted from the page height.
            const long long gridX = px * 15625, gridY = std::llround(m_height * 1e7) - py * 15625;
            // Td moves relative to the previous line's start within this BT, so only the
            // difference is written.
            appendFixed(m_out, gridX - m_lineX, 7);
            m_out += ' ';
            appendFixed(m_out, gridY - m_lineY, 7);
            m_out += " Td\n";
            m_lineX = gridX;
            m_lineY = gridY;
            glyphs(item.text, face, sized, metrics);
            // The underline is a filled bar, which cannot be drawn inside BT. Its lower edge is
            // half a thickness below the underline position, so the bar is centred on that
            // position.
            if (use.underline) {
                endText();
                const double thickness = use.underlineThickness;
                appendNumber(m_out, x(left));
                m_out += ' ';
                appendNumber(m_out, y(baseline) - use.underlinePosition - thickness / 2);
                m_out += ' ';
                appendNumber(m_out, width * PtPerMm);
                m_out += ' ';
                appendNumber(m_out, thickness);
                m_out += " re f\n";
            }
            // Closing the clip also ends the text object, since Q may not sit inside BT.
            if (cut) {
                endText();
                m_out += "Q\n";
                m_state = saved;
            }
        }

        // The glyphs of one text as one string, each where the engine's
        // measures put it. The font's widths are the engine's advances, so
        // a position is written only where they drift apart by a twentieth
        // of a thousandth of an em (characters past Latin-1, whose advance is
        // the font's own): text extraction then finds the words and columns
        // it found in Qt's writer's files.
        void glyphs(const QString &text, const Face &face, const SizedFont &sized, const fonts::FaceMetrics &metrics)
        {
            // Reference pixels (10 a point) to thousandths of an em.
            const double scale
                = sized.size > 0 ? 1000.0 / (double(sized.size) / 100.0 * (fonts::ReferenceDpi / 72.0)) : 0;
            // A reused member buffer, so no string is allocated per text.
            std::string &out = m_glyphs;
            out.clear();
            bool adjusted = false, open = false;
            // written is where the font's widths have placed the pen; wanted is where the engine's
            // measures place it.
            double written = 0, wanted = 0; // thousandths of an em
            forEachCodePoint(text, [&](char32_t code, const QChar *, int) {
                const bool measured = code < 256;
                // A control character writes no glyph, but its measured advance moves where the
                // next glyph should go.
                if (drawsNothing(code)) {
                    wanted += metrics.latin1Advance(uint8_t(code)) * scale;
                    return;
                }
                // The code is mapped to its full-font glyph and then to its new number in the
                // subset, which is the CID the Identity-H encoding reads.
                const uint16_t glyph = face.subset.renumbered[face.glyph(code)];
                const double own = double(sized.widths[glyph]) / 1000.0;
                const double drift = written - wanted;
                // In a TJ array a positive number moves the next glyph left. A drift of 0.12 is
                // written as ".12", and written drops by the same amount.
                if (std::abs(drift) >= 0.05) {
                    const long long shift = std::llround(drift * 100.0);
                    // A number cannot sit inside a hex string, so an open string is closed first.
                    if (open)
                        out += '>';
                    appendHundredths(out, shift);
                    open = false;
                    adjusted = true;
                    written -= double(shift) / 100.0;
                }
                if (!open) {
                    out += '<';
                    open = true;
                }
                appendHex4(out, glyph);
                written += own;
                // For Latin-1, wanted follows the engine's measure. For other glyphs it follows
                // the glyph's own width, so those glyphs never drift by themselves.
                wanted += measured ? metrics.latin1Advance(uint8_t(code)) * scale : own;
            });
            if (open)
                out += '>';
            // A text of control characters only still writes a valid, empty string operator.
            if (out.empty())
                out = "<>";
            // The array form is needed only when a position was written. Otherwise the shorter Tj
            // is used.
            if (adjusted) {
                m_out += '[';
                m_out += out;
                m_out += "]TJ\n";
            } else {
                m_out += out;
                m_out += "Tj\n";
            }
        }

        // A stroke needs a positive pen and a visible colour; a fill needs a visible fill colour.
        // A rectangle with neither writes nothing.
        void rect(const DisplayItem &item)
        {
            const bool stroke = item.penWidth > 0 && qAlpha(item.color) != 0;
            const bool fill = qAlpha(item.fill) != 0;
            if (!stroke && !fill)
                return;
            endText();
            if (stroke)
                setStroke(item.color, item.penWidth, item.dashed);
            if (fill)
                setFill(item.fill);
            appendBox(item.box);
            // B fills and then strokes the same path, so the outline lies on top of the fill.
            m_out += stroke && fill ? " B\n" : fill ? " f\n" : " S\n";
        }

        // The line runs from the box's top-left corner to the corner at top plus height and left
        // plus width.
        void line(const DisplayItem &item)
        {
            if (qAlpha(item.color) == 0)
                return;
            endText();
            // A pen width of 0 stays 0, which PDF draws as the thinnest line the device can show.
            setStroke(item.color, std::max(0.0f, item.penWidth), item.dashed);
            const QRectF &b = item.box;
            appendNumber(m_out, x(b.left()));
            m_out += ' ';
            appendNumber(m_out, y(b.top()));
            m_out += " m ";
            appendNumber(m_out, x(b.left() + b.width()));
            m_out += ' ';
            appendNumber(m_out, y(b.top() + b.height()));
            m_out += " l S\n";
        }

        // An image that failed to decode has object 0 and is skipped, the same as an index out of
        // range.
        void image(const DisplayItem &item)
        {
            if (item.resource >= m_context.images.size() || !m_context.images[item.resource].object)
                return;
            endText();
            const QRectF &b = item.box;
            // cm maps the image's unit square onto the box: it scales to the box's size in points
            // and moves to its lower-left corner. q and Q keep that mapping from reaching later
            // items.
            m_out += "q ";
            appendNumber(m_out, b.width() * PtPerMm);
            m_out += " 0 0 ";
            appendNumber(m_out, b.height() * PtPerMm);
            m_out += ' ';
            appendNumber(m_out, x(b.left()));
            m_out += ' ';
            appendNumber(m_out, y(b.top() + b.height()));
            m_out += " cm /Im";
            appendInt(m_out, m_context.images[item.resource].name);
            m_out += " Do Q\n";
        }

        const Context &m_context;
        double m_height;
        std::string m_out;
        std::string m_glyphs;
        State m_state;
        bool m_inText = false;
        // Tracks the start of the current text line so that each Td can write a relative move.
        long long m_lineX = 0, m_lineY = 0; // the text line's start, 1e-7 pt
    };

    // Runs on a pool worker. It only reads the context and the page, and deflate keeps its
    // compressor per thread.
    QByteArray pageContent(const Context &context, const Page &page)
    {
        ContentWriter writer(context, paperPoints(page).height());
        for (const DisplayItem &item : page.items)
            writer.item(item);
        const std::string content = writer.take();
        return deflate(content.data(), content.size());
    }

    // ---- The file -------------------------------------------------------------

    class FileWriter
    {
    public:
        // objects is the highest object number. Slot 0 is the free-list head, and -1 marks a
        // number that was never written.
        explicit FileWriter(int objects)
            : m_offsets(size_t(objects) + 1, -1)
        {
            // 1 MiB up front, because fonts, images and pages are appended to one growing buffer.
            m_out.reserve(1 << 20);
            // PDF 1.4, the version PDF/A-1 is built on.
            m_out += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        }

        void object(int id, const QByteArray &body)
        {
            begin(id);
            m_out += body;
            m_out += "\nendobj\n";
        }

        void stream(int id, const QByteArray &dictionary, const QByteArray &data, bool deflated)
        {
            begin(id);
            m_out += "<<";
            m_out += dictionary;
            if (deflated)
                m_out += " /Filter /FlateDecode";
            // Length is the size of the data as stored, after compression when deflated is set.
            m_out += " /Length " + number(data.size()) + ">>\nstream\n";
            m_out += data;
            m_out += "\nendstream\nendobj\n";
        }

        QByteArray finish(int root, int info)
        {
            // The table's byte offset is recorded before it is written, for startxref.
            const qsizetype xref = m_out.size();
            // One subsection from object 0, whose count includes the free head.
            m_out += "xref\n0 " + number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
            for (size_t i = 1; i < m_offsets.size(); ++i) {
                if (m_offsets[i] < 0)
                    m_out += "0000000000 65535 f \n";
                else
                    m_out += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
            }
            // The identifier of a file is its content: the same document
            // gives the same file, another one another identifier.
            const QByteArray id = QCryptographicHash::hash(m_out, QCryptographicHash::Md5).toHex();
            m_out += "trailer\n<< /Size " + number(qsizetype(m_offsets.size())) + " /Root " + reference(root)
                + " /Info " + reference(info) + " /ID [<" + id + "> <" + id + ">] >>\nstartxref\n"
                + number(xref) + "\n%%EOF\n";
            return std::move(m_out);
        }

    private:
        // The offset must point at the "N 0 obj" line itself, as the cross-reference table
        // requires.
        void begin(int id)
        {
            m_offsets[size_t(id)] = m_out.size();
            m_out += number(id) + " 0 obj\n";
        }

        QByteArray m_out;
        std::vector<qsizetype> m_offsets;
    };

    QByteArray iccProfile()
    {
        // Qt's PDF engine ships the ICC's sRGB profile (version 2, as PDF/A-1
        // needs); a Qt without it gets the profile Qt makes for sRGB.
        QFile shipped(QStringLiteral(":/qpdf/sRGB2014.icc"));
        // The shipped profile is used only when the resource opens and is not empty.
        if (shipped.open(QIODevice::ReadOnly)) {
            const QByteArray profile = shipped.readAll();
            if (!profile.isEmpty())
                return profile;
        }
        return QColorSpace(QColorSpace::SRgb).iccProfile();
    }

    // Maps each new glyph to the first character it was drawn for, so copying text from the file
    // gives back that text.
    QByteArray toUnicodeMap(const Face &face)
    {
        QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<std::pair<uint16_t, char32_t>> entries;
        // Starts at new glyph 1, which skips glyph 0, the one drawn for characters the font lacks.
        for (size_t glyph = 1; glyph < face.subset.original.size(); ++glyph) {
            const char32_t code = face.unicode[face.subset.original[glyph]];
            // Glyphs with no recorded character are left out of the map.
            if (code)
                entries.emplace_back(uint16_t(glyph), code);
        }
        // Entries are written in blocks of at most 100, the limit for one bfchar block in a CMap.
        for (size_t start = 0; start < entries.size(); start += 100) {
            const size_t end = std::min(entries.size(), start + 100);
            map += number(qsizetype(end - start)) + " beginbfchar\n";
            std::string line;
            for (size_t i = start; i < end; ++i) {
                line.clear();
                line += '<';
                appendHex4(line, entries[i].first);
                line += "> <";
                const char32_t code = entries[i].second;
                // Characters beyond the BMP are written as their UTF-16 surrogate pair, as the
                // CMap expects.
                if (code > 0xffff) {
                    appendHex4(line, QChar::highSurrogate(code));
                    appendHex4(line, QChar::lowSurrogate(code));
                } else {
                    appendHex4(line, unsigned(code));
                }
                line += ">\n";
                map += QByteArray(line.data(), qsizetype(line.size()));
            }
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return map;
    }

    // Six capitals from the glyphs kept: the same subset, the same tag.
    QByteArray subsetTag(const Face &face)
    {
        // baseFont still holds the untagged name when this is called, and each kept glyph is added
        // as two big-endian bytes.
        QByteArray kept = face.baseFont;
        for (const uint16_t glyph : face.subset.original) {
            kept += char(glyph >> 8);
            kept += char(glyph & 0xff);
        }
        const QByteArray digest = QCryptographicHash::hash(kept, QCryptographicHash::Md5);
        QByteArray tag;
        // The first six digest bytes, each taken modulo 26, give letters from A to Z.
        for (int i = 0; i < 6; ++i)
            tag += char('A' + uchar(digest[i]) % 26);
        return tag;
    }

    struct ImageData
    {
        QByteArray rgb;
        QByteArray alpha; // empty: opaque
        int width = 0, height = 0;
    };

    // The image's pixels as 8-bit RGB; an image with transparency keeps its
    // alpha as a soft mask, or is laid on white paper for an archive (PDF/A-1
    // has no transparency).
    ImageData imageData(const QImage &source, bool archive)
    {
        // A null image keeps width 0 and is dropped when object numbers are given out.
        ImageData data;
        if (source.isNull())
            return data;
        data.width = source.width();
        data.height = source.height();
        QImage image = source;
        // The archive branch paints the image over white, so the result has no alpha. The other
        // branch reads unpremultiplied alpha bytes row by row, one byte per pixel.
        if (image.hasAlphaChannel()) {
            if (archive) {
                QImage paper(image.size(), QImage::Format_RGB32);
                paper.fill(Qt::white);
                QPainter painter(&paper);
                painter.drawImage(0, 0, image);
                painter.end();
                image = paper;
            } else {
                const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
                data.alpha.reserve(qsizetype(data.width) * data.height);
                for (int row = 0; row < data.height; ++row) {
                    const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(row));
                    for (int column = 0; column < data.width; ++column)
                        data.alpha += char(qAlpha(line[column]));
                }
                image = argb;
            }
        }
        // Scan lines may be padded, so each row copies exactly width times 3 bytes.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        data.rgb.reserve(qsizetype(data.width) * data.height * 3);
        for (int row = 0; row < data.height; ++row)
            data.rgb.append(reinterpret_cast<const char *>(rgb.constScanLine(row)), qsizetype(data.width) * 3);
        return data;
    }

    // UTF-16BE with a byte order mark, as hex. Each code unit, surrogates included, takes four
    // digits: "Aé" gives <FEFF004100E9>.
    QByteArray textString(const QString &text)
    {
        QByteArray hex("<FEFF");
        for (const QChar c : text)
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return hex + '>';
    }

} // namespace

// The pages are written in the order of pageIndexes. The file is returned as bytes for the caller
// to store.
QByteArray write(const Document &document, const std::vector<int> &pageIndexes, const WriteOptions &options)
{
    // Builds the error to throw, naming the target file and the reason.
    const auto failed = [&](const QString &reason) {
        return ReportError(QStringLiteral("Não foi possível gerar o PDF \"%1\": %2").arg(options.target, reason));
    };
    // Called before any font below is resolved.
    fonts::ensureSubstitutes();
    // Shared pointers keep each page alive while the workers read it.
    std::vector<std::shared_ptr<const Page>> pages;
    for (const int index : pageIndexes)
        pages.push_back(document.pagePtr(index));

    // Fonts: one face per font program, found the way the painter finds it.
    Context context;
    context.fonts.resize(size_t(document.fontCount()));
    std::vector<QString> faceKeys;
    // Resolves a document font the first time it is needed and caches the result, with a non-null
    // metrics pointer marking it as done.
    const auto useFont = [&](uint16_t index) -> FontUse & {
        FontUse &use = context.fonts[index];
        if (use.metrics)
            return use;
        const FontSpec &spec = document.font(index);
        use.metrics = &fonts::metrics(spec);
        use.size = hundredths(spec.pointSize);
        use.underline = spec.underline;
        QRawFont raw = QRawFont::fromFont(fonts::toQFont(spec));
        // Family, style name, weight and style identify the font program, so document fonts that
        // differ only in size or underline share one face.
        const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n')
            + QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
        // The raw font is set to a pixel size equal to the point size, so the underline measures
        // come out in points. The floor of 0.01 avoids a size of 0.
        if (use.underline && raw.isValid()) {
            QRawFont sized = raw;
            sized.setPixelSize(std::max(0.01, spec.pointSize));
            use.underlinePosition = sized.underlinePosition();
            use.underlineThickness = sized.lineThickness();
        }
        // Looks for an existing size of this face with the same hundredths of a point and reuses
        // it; otherwise it adds one.
        const auto sizedOn = [&](int face) {
            for (size_t i = 0; i < context.sizes.size(); ++i) {
                if (context.sizes[i].face == face && context.sizes[i].size == use.size)
                    return int(i);
            }
            context.sizes.push_back(SizedFont { face, use.size, use.metrics, {}, 0 });
            return int(context.sizes.size() - 1);
        };
        const auto known = std::find(faceKeys.begin(), faceKeys.end(), key);
        if (known != faceKeys.end()) {
            use.face = int(known - faceKeys.begin());
            use.sized = sizedOn(use.face);
            return use;
        }
        Face face;
        face.raw = raw;
        face.font = std::make_unique<TrueTypeFont>([&raw](const char *tag) {
            return raw.fontTable(tag);
        });
        // A font that cannot be read or embedded stops the whole write with an error naming its
        // family.
        if (!raw.isValid() || !face.font->valid())
            throw failed(QStringLiteral("a fonte \"%1\" não pode ser embutida").arg(spec.family));
        // All 256 Latin-1 codes are looked up in one call. If the call fails or returns fewer
        // glyphs, the whole table stays 0.
        QChar latin1[256];
        for (int code = 0; code < 256; ++code)
            latin1[code] = QChar(char16_t(code));
        quint32 glyphs[256] = {};
        int count = 256;
        if (raw.glyphIndexesForChars(latin1, 256, glyphs, &count) && count == 256) {
            for (int code = 0; code < 256; ++code)
                face.latin1[size_t(code)] = uint16_t(glyphs[code] < uint32_t(face.font->glyphCount()) ? glyphs[code] : 0);
        }
        // One slot per glyph of the full font, so the scan can index both tables directly by
        // glyph.
        face.used.assign(size_t(face.font->glyphCount()), 0);
        face.unicode.assign(size_t(face.font->glyphCount()), 0);
        faceKeys.push_back(key);
        context.faces.push_back(std::move(face));
        use.face = int(context.faces.size() - 1);
        use.sized = sizedOn(use.face);
        return use;
    };

    // Every glyph every page shows, and every image, before the first page
    // is written.
    std::vector<int> imagesInOrder;
    std::vector<uint8_t> imageUsed(size_t(document.imageCount()), 0);
    for (const auto &page : pages) {
        for (const DisplayItem &item : page->items) {
            if (item.kind == DisplayItem::Kind::Image) {
                // Resource indexes outside the document's images are ignored, and each image is
                // counted once.
                if (item.resource < imageUsed.size() && !imageUsed[item.resource]) {
                    imageUsed[item.resource] = 1;
                    imagesInOrder.push_back(item.resource);
                }
                continue;
            }
            if (item.kind != DisplayItem::Kind::Text || item.text.isEmpty() || item.resource >= context.fonts.size())
                continue;
            Face *face = nullptr;
            {
                // useFont may grow context.faces and move its elements, so the face pointer is
                // taken only after the call. Nothing below changes the vector while it is in use.
                const FontUse &use = useFont(item.resource);
                face = &context.faces[size_t(use.face)];
            }
            forEachCodePoint(item.text, [&](char32_t code, const QChar *chars, int units) {
                if (drawsNothing(code))
                    return;
                uint16_t glyph = 0;
                if (code < 256) {
                    glyph = face->latin1[code];
                } else {
                    const auto found = face->others.find(code);
                    if (found != face->others.end()) {
                        glyph = found->second;
                    } else {
                        // A character outside Latin-1 is looked up once and cached. A failure or
                        // an out-of-range glyph is cached as glyph 0 as well.
                        quint32 index = 0;
                        int count = 1;
                        if (!face->raw.glyphIndexesForChars(chars, units, &index, &count) || count != 1
                            || index >= uint32_t(face->font->glyphCount()))
                            index = 0;
                        glyph = uint16_t(index);
                        face->others.emplace(code, glyph);
                    }
                }
                // The first character drawn with a glyph is the one recorded for text extraction.
                // Glyph 0 is marked as used but never gets a character.
                if (!face->used[glyph]) {
                    face->used[glyph] = 1;
                    if (glyph)
                        face->unicode[glyph] = code;
                }
            });
        }
    }

    // The subsets.
    for (Face &face : context.faces) {
        // Ascending full-font glyph numbers, the list the subset is built from.
        std::vector<uint16_t> used;
        for (size_t glyph = 0; glyph < face.used.size(); ++glyph) {
            if (face.used[glyph])
                used.push_back(uint16_t(glyph));
        }
        face.subset = face.font->subset(used);
        // The name falls back from the PostScript name to the family name (with "-Bold" when the
        // weight is bold or heavier), and then to "Font".
        QByteArray name = pdfName(face.font->postScriptName());
        if (name.isEmpty())
            name = pdfName(face.raw.familyName()) + (face.raw.weight() >= QFont::Bold ? "-Bold" : "");
        if (name.isEmpty())
            name = "Font";
        face.baseFont = name;
        face.baseFont = subsetTag(face) + '+' + name; // the tag hashes the name too
    }

    // Widths: the engine's advances at each size (Latin-1, which it measures
    // one by one), the font's own for the other glyphs.
    for (SizedFont &sized : context.sizes) {
        const Face &face = context.faces[size_t(sized.face)];
        // The same scale as in glyphs(), so widths and drift checks agree.
        const double scale = sized.size > 0 ? 1000.0 / (double(sized.size) / 100.0 * (fonts::ReferenceDpi / 72.0)) : 0;
        for (const uint16_t glyph : face.subset.original) {
            const char32_t code = face.unicode[glyph];
            // The font's own advance in thousandths of an em: 1229 units at 2048 per em gives
            // 600.1.
            double width = face.font->advance(glyph) * 1000.0 / face.font->unitsPerEm();
            // Printable Latin-1 glyphs take the engine's advance at this size instead, matching
            // the values glyphs() expects, so those glyphs need no position fixes.
            if (code > 0 && code < 256 && !drawsNothing(code) && sized.size > 0)
                width = sized.metrics->latin1Advance(uint8_t(code)) * scale;
            // Stored times 1000 as an integer: 600.1 becomes 600098, written "600.098".
            sized.widths.push_back(std::llround(width * 1000.0));
        }
    }

    // Object numbers, in the order the objects are written.
    int next = 1;
    // Five fixed objects come first.
    const int catalog = next++, pageTree = next++, info = next++, resources = next++, metadata = next++;
    // 0 stands for no profile, which is never referenced outside an archive.
    const int profile = options.archive ? next++ : 0;
    // Each size takes two numbers and each face four, matching the firstObject comments above.
    for (SizedFont &sized : context.sizes) {
        sized.firstObject = next;
        next += 2;
    }
    for (Face &face : context.faces) {
        face.firstObject = next;
        next += 4;
    }
    std::vector<ImageData> images;
    context.images.assign(imageUsed.size(), ImageUse {});
    for (const int index : imagesInOrder) {
        ImageData data = imageData(document.image(index), options.archive);
        // Images that fail to decode keep object 0, and their items are skipped on every page.
        if (data.width <= 0 || data.height <= 0)
            continue;
        ImageUse &use = context.images[size_t(index)];
        use.object = next;
        use.name = int(images.size()) + 1;
        // An image with alpha takes two objects, with its soft mask right after it.
        next += data.alpha.isEmpty() ? 1 : 2;
        images.push_back(std::move(data));
    }
    // A file holds one page at least: no page chosen gives the blank page
    // Qt's writer gave.
    const int pageCount = std::max<int>(1, int(pages.size()));
    const int firstPage = next;
    // Each page takes two objects: the page dictionary and its content stream.
    next += 2 * pageCount;

    // Objects are numbered 1 to next - 1, so that is the table's highest slot.
    FileWriter file(next - 1);
    const bool archive = options.archive;
    QByteArray catalogBody = "<< /Type /Catalog /Pages " + reference(pageTree) + " /Metadata " + reference(metadata);
    // An archive names the embedded sRGB profile as its output intent, as PDF/A-1 requires.
    if (archive)
        catalogBody += " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier "
                       "(sRGB_IEC61966-2-1_black_scaled) /Info (sRGB IEC61966 v2.1 with black scaling) "
                       "/RegistryName (http://www.color.org) /DestOutputProfile "
            + reference(profile) + ">>]";
    file.object(catalog, catalogBody + " >>");
    QByteArray kids;
    for (int i = 0; i < pageCount; ++i)
        kids += (i ? " " : "") + reference(firstPage + 2 * i);
    // Kid references step by two, skipping each page's content stream.
    file.object(pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + number(pageCount) + " >>");

    const DocumentInfo &about = document.info();
    // One date is used for both creation and modification.
    const QByteArray date = pdfmetadata::pdfDate(options.created);
    QByteArray infoBody = "<< /Title " + textString(about.title);
    if (!about.author.isEmpty())
        infoBody += " /Author " + textString(about.author);
    infoBody += " /Creator " + textString(about.creator) + " /Producer " + textString(pdfmetadata::producer())
        + " /CreationDate (" + date + ") /ModDate (" + date + ") >>";
    file.object(info, infoBody);

    // One resource dictionary, shared by every page, lists every sized font and every image of the
    // document.
    QByteArray fontList, imageList;
    for (size_t i = 0; i < context.sizes.size(); ++i)
        fontList += " /F" + number(qsizetype(i) + 1) + ' ' + reference(context.sizes[i].firstObject);
    for (const ImageUse &use : context.images) {
        if (use.object)
            imageList += " /Im" + number(use.name) + ' ' + reference(use.object);
    }
    QByteArray resourceBody = "<< /ProcSet [/PDF /Text /ImageC]";
    if (!fontList.isEmpty())
        resourceBody += " /Font <<" + fontList + " >>";
    if (!imageList.isEmpty())
        resourceBody += " /XObject <<" + imageList + " >>";
    file.object(resources, resourceBody + " >>");

    // XMP is written as text, as PDF/A wants it.
    file.stream(metadata, " /Type /Metadata /Subtype /XML", pdfmetadata::xmp(about, options.created, archive), false);
    if (archive)
        file.stream(profile, " /N 3 /Alternate /DeviceRGB", deflate(iccProfile()), true);

    for (const SizedFont &sized : context.sizes) {
        const Face &face = context.faces[size_t(sized.face)];
        const int type0 = sized.firstObject, cidFont = type0 + 1;
        // With Identity-H, each two-byte code in a string is a CID. Every size of a face shares
        // that face's ToUnicode map, at firstObject + 2.
        file.object(type0,
            "<< /Type /Font /Subtype /Type0 /BaseFont /" + face.baseFont + " /Encoding /Identity-H /DescendantFonts ["
                + reference(cidFont) + "] /ToUnicode " + reference(face.firstObject + 2) + " >>");
        // A single run starting at CID 0 lists every new glyph's width in order.
        std::string widths;
        for (size_t i = 0; i < sized.widths.size(); ++i) {
            if (i)
                widths += ' ';
            appendFixed(widths, sized.widths[i], 3);
        }
        // The CIDToGIDMap is the identity because the subset program already uses the new glyph
        // numbers.
        file.object(cidFont,
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.baseFont
                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                + reference(face.firstObject) + " /CIDToGIDMap /Identity /W [0 ["
                + QByteArray(widths.data(), qsizetype(widths.size())) + "]] >>");
    }
    for (const Face &face : context.faces) {
        const int descriptor = face.firstObject, program = descriptor + 1, toUnicode = descriptor + 2,
                  cidSet = descriptor + 3;
        const TrueTypeFont &font = *face.font;
        // Unrounded, as text extraction derives a line's box from them.
        const auto scaled = [&](int units) {
            std::string text;
            appendFixed(text, std::llround(units * 10000000.0 / font.unitsPerEm()), 4);
            return QByteArray(text.data(), qsizetype(text.size()));
        };
        // Flag bit values: 1 for fixed pitch, 32 for nonsymbolic, 64 for italic.
        int flags = 32; // not symbolic
        if (font.fixedPitch())
            flags |= 1;
        if (font.italicAngle() != 0)
            flags |= 64;
        std::string angle;
        appendNumber(angle, font.italicAngle());
        file.object(descriptor,
            "<< /Type /FontDescriptor /FontName /" + face.baseFont + " /Flags " + number(flags) + " /FontBBox ["
                + scaled(font.xMin()) + ' ' + scaled(font.yMin()) + ' ' + scaled(font.xMax()) + ' '
                + scaled(font.yMax()) + "] /ItalicAngle " + QByteArray(angle.data(), qsizetype(angle.size()))
                + " /Ascent " + scaled(font.ascent()) + " /Descent " + scaled(font.descent()) + " /CapHeight "
                + scaled(font.capHeight()) + " /StemV 80 /FontFile2 " + reference(program) + " /CIDSet "
                + reference(cidSet) + " >>");
        // Length1 is the size of the program before compression.
        file.stream(program, " /Length1 " + number(face.subset.program.size()), deflate(face.subset.program), true);
        file.stream(toUnicode, QByteArray(), deflate(toUnicodeMap(face)), true);
        // Every glyph of the subset is there: all bits set, the last byte's
        // unused ones clear.
        const size_t glyphs = face.subset.original.size();
        // One bit per CID, rounded up to whole bytes. For 10 glyphs that is two bytes, and the
        // shift leaves the last byte at 0xC0.
        QByteArray bits(qsizetype((glyphs + 7) / 8), char(0xff));
        if (glyphs % 8)
            bits[bits.size() - 1] = char(0xff << (8 - glyphs % 8));
        file.stream(cidSet, QByteArray(), deflate(bits), true);
    }

    for (size_t i = 0; i < images.size(); ++i) {
        const ImageData &data = images[i];
        // Finds the object number given to the image named i + 1, since the image data does not
        // keep it.
        const int object = [&] {
            for (const ImageUse &use : context.images) {
                if (use.name == int(i) + 1)
                    return use.object;
            }
            return 0;
        }();
        const QByteArray size = " /Width " + number(data.width) + " /Height " + number(data.height);
        QByteArray dictionary = " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        // The soft mask is the object right after the image, as the numbering above set aside.
        if (!data.alpha.isEmpty())
            dictionary += " /SMask " + reference(object + 1);
        file.stream(object, dictionary, deflate(data.rgb), true);
        if (!data.alpha.isEmpty())
            file.stream(object + 1, " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                deflate(data.alpha), true);
    }

    // Pages: content streams made and compressed on the workers, at most two
    // a worker ahead of the page being written, written here in order.
    struct Made
    {
        // Set only by a worker, so the writing thread can tell a finished slot from an empty one.
        bool done = false;
        QByteArray content;
        std::exception_ptr error;
    };
    // One slot per page. Workers fill the slots under the lock, and the writing thread moves each
    // one out in page order.
    std::vector<Made> made(pages.size());
    std::mutex lock;
    std::condition_variable finished;
    QThreadPool pool;
    const int threads = std::max(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threads);
    // Declared after everything the tasks capture by reference, so it is destroyed first. On any
    // exit, an exception included, it drops queued tasks and waits for running ones.
    struct Drain
    {
        QThreadPool &pool;
        ~Drain()
        {
            pool.clear();
            pool.waitForDone();
        }
    } drain { pool };
    size_t submitted = 0;
    // submitted counts the pages already queued. Calls only ever move it forward, up to the number
    // of pages.
    const auto submitUpTo = [&](size_t end) {
        for (; submitted < std::min(end, pages.size()); ++submitted) {
            const size_t index = submitted;
            // The index is captured by value. Everything else is shared with this thread and stays
            // alive until Drain has waited.
            pool.start([&, index] {
                Made result;
                // An exception is kept in the slot and rethrown on the writing thread, because
                // nothing catches it on a worker.
                try {
                    result.content = pageContent(context, *pages[index]);
                } catch (...) {
                    result.error = std::current_exception();
                }
                result.done = true;
                const std::lock_guard<std::mutex> guard(lock);
                made[index] = std::move(result);
                // notify_all, because the writer waits for one particular page, whichever worker
                // finishes.
                finished.notify_all();
            });
        }
    };
    // With 4 threads, writing page i keeps pages up to i + 7 queued, which bounds the memory held
    // by finished streams.
    const size_t window = size_t(2 * threads);
    for (int i = 0; i < pageCount; ++i) {
        const int pageObject = firstPage + 2 * i, contents = pageObject + 1;
        QSizeF paper(595, 842);
        QByteArray content;
        if (size_t(i) < pages.size()) {
            submitUpTo(size_t(i) + window);
            Made page;
            {
                std::unique_lock<std::mutex> guard(lock);
                // The predicate handles both an early wake-up and a page that finished before the
                // wait began.
                finished.wait(guard, [&] { return made[size_t(i)].done; });
                page = std::move(made[size_t(i)]);
            }
            // The first failure stops the write, and Drain then waits for the remaining tasks.
            if (page.error)
                std::rethrow_exception(page.error);
            content = std::move(page.content);
            paper = paperPoints(*pages[size_t(i)]);
        } else {
            // A blank A4 page gets an empty compressed stream, so it is written like every other
            // page.
            content = deflate(QByteArray());
        }
        // The MediaBox uses the whole-point paper size that also flipped this page's y values.
        file.object(pageObject,
            "<< /Type /Page /Parent " + reference(pageTree) + " /MediaBox [0 0 " + number(std::lround(paper.width()))
                + ' ' + number(std::lround(paper.height())) + "] /Resources " + reference(resources) + " /Contents "
                + reference(contents) + " >>");
        file.stream(contents, QByteArray(), content, true);
    }
    // The catalog and info objects become the trailer's Root and Info.
    return file.finish(catalog, info);
}

} // namespace platform::reporting::pdf
