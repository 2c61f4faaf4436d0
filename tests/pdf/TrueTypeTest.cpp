// Font subsets: a smaller font that still draws the kept glyphs as the full
// one does (composite glyphs with their parts), with sound checksums; damaged
// tables give an invalid font or empty glyphs, never a read past them.
#include "platform/reporting/Fonts.h"
#include "platform/reporting/pdf/TrueType.h"

#include <QPainterPath>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace platform::reporting;
using platform::reporting::pdf::TrueTypeFont;

namespace {

// Sums the font as big-endian 32-bit words, with zeros padding the last partial word and the sum
// wrapping modulo 2^32; for example, the trailing bytes 01 02 03 make the word 0x01020300.
uint32_t fileChecksum(const QByteArray &font)
{
    uint32_t sum = 0;
    for (qsizetype i = 0; i < font.size(); i += 4) {
        uint32_t word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < font.size() ? uchar(font.constData()[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

TEST(TrueTypeSubset, KeepsTheGlyphsUsedWithTheirPartsAndDrawsThemAsTheFullFont)
{
    fonts::ensureSubstitutes();
    const QRawFont full = QRawFont::fromFont(fonts::toQFont(FontSpec::arial(8)));
    ASSERT_TRUE(full.isValid());
    // TrueTypeFont gets each table through this callback, given its tag; here every table comes
    // straight from the system font.
    const TrueTypeFont font([&](const char *tag) { return full.fontTable(tag); });
    ASSERT_TRUE(font.valid());

    const QString text = QStringLiteral("Aáçõ–");
    const auto glyphs = full.glyphIndexesForString(text); // QVector in Qt 5, QList in Qt 6
    std::vector<uint16_t> used(glyphs.begin(), glyphs.end());
    const TrueTypeFont::Subset subset = font.subset(used);
    EXPECT_LT(subset.program.size(), full.fontTable("glyf").size()) << "a subset, not the font";
    // Once head's checkSumAdjustment is set, the word sum of a whole TrueType file comes to the
    // constant 0xB1B0AFBA.
    EXPECT_EQ(fileChecksum(subset.program), 0xb1b0afbau) << "checkSumAdjustment";
    ASSERT_FALSE(subset.original.empty());
    EXPECT_EQ(subset.original.front(), 0) << ".notdef first";

    // Loading the subset as a font of its own proves that it parses, and its glyph count must
    // equal the number of glyphs listed as kept.
    QRawFont reloaded(subset.program, full.pixelSize());
    ASSERT_TRUE(reloaded.isValid());
    const TrueTypeFont again([&](const char *tag) { return reloaded.fontTable(tag); });
    ASSERT_TRUE(again.valid());
    EXPECT_EQ(again.glyphCount(), int(subset.original.size()));
    for (const quint32 glyph : glyphs) {
        // The renumbered table maps an index in the full font to its index in the subset, with 0
        // meaning .notdef, so a kept glyph never maps to 0.
        const uint16_t renumbered = subset.renumbered[glyph];
        ASSERT_NE(renumbered, 0) << "glyph " << glyph << " kept";
        EXPECT_EQ(again.advance(renumbered), font.advance(glyph));
        // Accented letters are composites in the font: they draw only with their parts.
        EXPECT_EQ(reloaded.pathForGlyph(renumbered).boundingRect(), full.pathForGlyph(glyph).boundingRect())
            << "glyph " << glyph;
    }
    // More glyphs than the string's own plus .notdef means the composites' component glyphs were
    // added.
    EXPECT_GT(subset.original.size(), size_t(glyphs.size()) + 1) << "the accents' parts came along";
}

TEST(TrueTypeSubset, DamagedTablesGiveNoReadPastThem)
{
    fonts::ensureSubstitutes();
    const QRawFont full = QRawFont::fromFont(fonts::toQFont(FontSpec::arial(8)));
    ASSERT_TRUE(full.isValid());
    // Each table in turn is cut to 0, 3 or 57 bytes while the others stay whole, and the used list
    // reaches as high as 60000.
    for (const char *damaged : { "glyf", "loca", "hmtx", "head", "maxp", "hhea" }) {
        for (const int keep : { 0, 3, 57 }) {
            const TrueTypeFont font([&](const char *tag) {
                const QByteArray table = full.fontTable(tag);
                return QByteArray(tag) == damaged ? table.left(keep) : table;
            });
            std::vector<uint16_t> used { 1, 2, 3, 100, 500, 60000 };
            const TrueTypeFont::Subset subset = font.subset(used);
            // A font that still reads as valid must give a program and a map with one entry per
            // glyph, while an invalid one gives an empty program.
            if (font.valid()) {
                EXPECT_FALSE(subset.program.isEmpty()) << damaged << ' ' << keep;
                EXPECT_EQ(subset.renumbered.size(), size_t(font.glyphCount()));
            } else {
                EXPECT_TRUE(subset.program.isEmpty()) << damaged << ' ' << keep;
            }
        }
    }
}

} // namespace
