// TrueType tables read and a subset written, with every read bounds-checked:
// a damaged table gives an invalid font or empty glyphs, never a read past it.
#include "platform/reporting/pdf/TrueType.h"

#include <algorithm>
#include <array>

namespace platform::reporting::pdf {

namespace {

    // Reads a big-endian 16-bit value. A position outside the table gives 0, so a damaged table
    // reads as zeros rather than past its end. For example, bytes 0x01 0x02 give 258.
    uint16_t u16(const QByteArray &table, qsizetype at)
    {
        if (at < 0 || at + 2 > table.size())
            return 0;
        const auto *p = reinterpret_cast<const uchar *>(table.constData() + at);
        return uint16_t((p[0] << 8) | p[1]);
    }

    // Takes the same 16 bits as two's complement, so 0xFFFF gives -1. Negative contour counts and
    // font metrics depend on this.
    int16_t s16(const QByteArray &table, qsizetype at)
    {
        return int16_t(u16(table, at));
    }

    // Built from two 16-bit reads, so a value that runs off the end of the table gets zeros for
    // its missing half instead of failing.
    uint32_t u32(const QByteArray &table, qsizetype at)
    {
        return (uint32_t(u16(table, at)) << 16) | u16(table, at + 2);
    }

    // A write outside the table is dropped without notice, matching the reads above.
    void put16(QByteArray &table, qsizetype at, uint16_t value)
    {
        if (at < 0 || at + 2 > table.size())
            return;
        char *bytes = table.data() + at;
        bytes[0] = char(value >> 8);
        bytes[1] = char(value & 0xff);
    }

    void put32(QByteArray &table, qsizetype at, uint32_t value)
    {
        put16(table, at, uint16_t(value >> 16));
        put16(table, at + 2, uint16_t(value & 0xffff));
    }

    void append16(QByteArray &out, uint16_t value)
    {
        out.append(char(value >> 8));
        out.append(char(value & 0xff));
    }

    void append32(QByteArray &out, uint32_t value)
    {
        append16(out, uint16_t(value >> 16));
        append16(out, uint16_t(value & 0xffff));
    }

    // Sums the data as big-endian 32-bit words and lets the sum wrap modulo 2^32. A short last
    // word is padded with zeros: five bytes 01 02 03 04 05 give 0x01020304 + 0x05000000.
    uint32_t checksum(const char *data, qsizetype size)
    {
        uint32_t sum = 0;
        const auto *p = reinterpret_cast<const uchar *>(data);
        for (qsizetype i = 0; i < size; i += 4) {
            uint32_t word = 0;
            for (qsizetype k = 0; k < 4; ++k)
                word = (word << 8) | (i + k < size ? p[i + k] : 0u);
            sum += word;
        }
        return sum;
    }

    // The components of a composite glyph: where each one's glyph index is.
    std::vector<qsizetype> componentIndexes(const QByteArray &glyph)
    {
        // A non-negative contour count marks a simple glyph, which has no components. Component
        // records start after the 10-byte glyph header.
        std::vector<qsizetype> at;
        if (s16(glyph, 0) >= 0)
            return at;
        constexpr uint16_t WordArguments = 0x1, Scale = 0x8, More = 0x20, XYScale = 0x40, TwoByTwo = 0x80;
        qsizetype pos = 10;
        uint16_t flags = 0;
        do {
            if (pos + 4 > glyph.size())
                break;
            flags = u16(glyph, pos);
            at.push_back(pos + 2);
            // Each record holds 2 bytes of flags and 2 of glyph index, then 2 or 4 bytes of
            // arguments, then 0, 2, 4 or 8 bytes of scale depending on the flags. The cap of
            // 0x10000 components stops a damaged More flag from looping for ever.
            pos += 4 + ((flags & WordArguments) ? 4 : 2);
            if (flags & Scale)
                pos += 2;
            else if (flags & XYScale)
                pos += 4;
            else if (flags & TwoByTwo)
                pos += 8;
        } while ((flags & More) && at.size() < 0x10000);
        return at;
    }

    QString nameText(const QByteArray &name, int wanted)
    {
        // The header is format, count and string-storage offset, followed by 12-byte records. A
        // record's string offset counts from the storage offset.
        const int count = u16(name, 2);
        const int strings = u16(name, 4);
        QString mac;
        for (int i = 0; i < count; ++i) {
            const qsizetype record = 6 + qsizetype(i) * 12;
            if (record + 12 > name.size())
                break;
            const int platform = u16(name, record), id = u16(name, record + 6);
            const int length = u16(name, record + 8), offset = u16(name, record + 10);
            const qsizetype start = qsizetype(strings) + offset;
            if (id != wanted || start + length > name.size())
                continue;
            // Windows and Unicode platform strings are UTF-16BE and returned at once. The first
            // Macintosh string is kept only as a Latin-1 fallback, used if no such string is
            // found.
            if (platform == 3 || platform == 0) {
                QString text;
                for (int k = 0; k + 1 < length; k += 2)
                    text += QChar(char16_t(u16(name, start + k)));
                return text;
            }
            if (platform == 1 && mac.isEmpty())
                mac = QString::fromLatin1(name.constData() + start, length);
        }
        return mac;
    }

} // namespace

TrueTypeFont::TrueTypeFont(const TableSource &tables)
{
    m_head = tables("head");
    m_hhea = tables("hhea");
    m_maxp = tables("maxp");
    m_hmtx = tables("hmtx");
    m_glyf = tables("glyf");
    const QByteArray loca = tables("loca");
    m_cvt = tables("cvt ");
    m_fpgm = tables("fpgm");
    m_prep = tables("prep");
    // The minimum sizes cover the furthest field read from each table: head up to offset 50, hhea
    // to 34, maxp to 4. On any early return m_valid stays false.
    if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 || m_glyf.isEmpty() || loca.isEmpty())
        return;
    m_unitsPerEm = u16(m_head, 18);
    if (m_unitsPerEm < 16)
        return;
    m_glyphCount = u16(m_maxp, 4);
    m_longMetrics = u16(m_hhea, 34);
    if (m_glyphCount == 0 || m_longMetrics == 0)
        return;
    // A format of 1 means 32-bit loca offsets. Otherwise entries are 16-bit halves, so a stored
    // 0x0010 means byte 32.
    const bool longOffsets = s16(m_head, 50) == 1;
    m_offsets.resize(size_t(m_glyphCount) + 1);
    for (int i = 0; i <= m_glyphCount; ++i) {
        const uint32_t offset = longOffsets ? u32(loca, qsizetype(i) * 4) : uint32_t(u16(loca, qsizetype(i) * 2)) * 2;
        // Clamping to the glyf size keeps glyphData from reading past the table even when loca is
        // damaged.
        m_offsets[size_t(i)] = std::min<uint32_t>(offset, uint32_t(m_glyf.size()));
    }
    m_xMin = s16(m_head, 36);
    m_yMin = s16(m_head, 38);
    m_xMax = s16(m_head, 40);
    m_yMax = s16(m_head, 42);
    m_ascent = s16(m_hhea, 4);
    m_descent = s16(m_hhea, 6);
    m_capHeight = m_ascent;
    const QByteArray os2 = tables("OS/2");
    // Cap height falls back to the ascent unless the OS/2 table is version 2 or later and long
    // enough to hold the field at 88.
    if (u16(os2, 0) >= 2 && os2.size() >= 90)
        m_capHeight = s16(os2, 88);
    const QByteArray post = tables("post");
    if (post.size() >= 16) {
        // The italic angle is 16.16 fixed point: 0xFFF40000 gives -12.0.
        m_italicAngle = int32_t(u32(post, 4)) / 65536.0;
        m_fixedPitch = u32(post, 12) != 0;
    }
    m_postScriptName = nameText(tables("name"), 6);
    m_valid = true;
}

int TrueTypeFont::advance(uint32_t glyph) const
{
    if (!m_valid || glyph >= uint32_t(m_glyphCount))
        return 0;
    // Glyphs past the long metrics reuse the last advance. With 3 long metrics, glyph 7 reads
    // entry 2 at byte 8.
    const uint32_t metric = std::min<uint32_t>(glyph, uint32_t(m_longMetrics - 1));
    return u16(m_hmtx, qsizetype(metric) * 4);
}

QByteArray TrueTypeFont::glyphData(uint32_t glyph) const
{
    if (glyph >= uint32_t(m_glyphCount))
        return {};
    const uint32_t start = m_offsets[glyph], end = m_offsets[glyph + 1];
    // Equal neighbouring offsets mean a glyph with no outline, such as a space. It yields an empty
    // array, as an out-of-range index does.
    if (end <= start)
        return {};
    return m_glyf.mid(qsizetype(start), qsizetype(end - start));
}

TrueTypeFont::Subset TrueTypeFont::subset(const std::vector<uint16_t> &used) const
{
    Subset result;
    if (!m_valid)
        return result;
    const auto count = size_t(m_glyphCount);
    std::vector<bool> keep(count, false);
    std::vector<uint16_t> pending { 0 };
    // Glyph 0 is always kept. The pending stack collects each newly kept glyph so that its
    // components are visited once; the keep flags stop repeats and cycles.
    keep[0] = true;
    for (const uint16_t glyph : used) {
        if (glyph < count && !keep[glyph]) {
            keep[glyph] = true;
            pending.push_back(glyph);
        }
    }
    // Composite glyphs draw their components: those come along.
    while (!pending.empty()) {
        const uint16_t glyph = pending.back();
        pending.pop_back();
        const QByteArray data = glyphData(glyph);
        for (const qsizetype at : componentIndexes(data)) {
            const uint16_t component = u16(data, at);
            if (component < count && !keep[component]) {
                keep[component] = true;
                pending.push_back(component);
            }
        }
    }
    result.renumbered.assign(count, 0);
    // Kept glyphs are numbered in ascending original order. If 5 and 3 are used, glyphs 0, 3 and 5
    // become 0, 1 and 2. renumbered maps old to new, original maps new to old.
    for (size_t glyph = 0; glyph < count; ++glyph) {
        if (keep[glyph]) {
            result.renumbered[glyph] = uint16_t(result.original.size());
            result.original.push_back(uint16_t(glyph));
        }
    }

    QByteArray glyf, loca, hmtx;
    for (const uint16_t glyph : result.original) {
        // Each loca entry is the glyph's start before its data is appended. The entry after the
        // loop closes the last glyph. Glyphs are padded to 4 bytes, and all entries are 32-bit.
        append32(loca, uint32_t(glyf.size()));
        QByteArray data = glyphData(glyph);
        for (const qsizetype at : componentIndexes(data)) {
            const uint16_t component = u16(data, at);
            // Component references are rewritten to the new numbering, and an out-of-range
            // reference becomes glyph 0. Every reference already resolved to a kept glyph in the
            // walk above.
            put16(data, at, component < count ? result.renumbered[component] : 0);
        }
        glyf += data;
        while (glyf.size() % 4)
            glyf.append('\0');
        const uint32_t metric = std::min<uint32_t>(glyph, uint32_t(m_longMetrics - 1));
        // Every kept glyph gets a full long metric, which is why numberOfHMetrics becomes the
        // glyph count. The bearing comes from the long record or from the trailing array: with 3
        // long metrics, glyph 5's bearing is at 12 + 4 = 16.
        append16(hmtx, uint16_t(advance(glyph)));
        // Left side bearings past the long metrics follow them, one per glyph.
        const qsizetype bearing = glyph < uint32_t(m_longMetrics)
            ? qsizetype(metric) * 4 + 2
            : qsizetype(m_longMetrics) * 4 + qsizetype(glyph - uint32_t(m_longMetrics)) * 2;
        append16(hmtx, u16(m_hmtx, bearing));
    }
    append32(loca, uint32_t(glyf.size()));
    const auto glyphs = uint16_t(result.original.size());
    QByteArray head = m_head, hhea = m_hhea, maxp = m_maxp;
    // The adjustment must be zero while the table checksums are taken.
    put32(head, 8, 0); // checkSumAdjustment, set below
    put16(head, 50, 1); // long loca offsets
    put16(hhea, 34, glyphs);
    put16(maxp, 4, glyphs);

    struct Table
    {
        std::array<char, 4> tag;
        const QByteArray *data;
    };
    // In tag order, as the directory must be.
    const Table all[] = { { { 'c', 'v', 't', ' ' }, &m_cvt }, { { 'f', 'p', 'g', 'm' }, &m_fpgm },
        { { 'g', 'l', 'y', 'f' }, &glyf }, { { 'h', 'e', 'a', 'd' }, &head }, { { 'h', 'h', 'e', 'a' }, &hhea },
        { { 'h', 'm', 't', 'x' }, &hmtx }, { { 'l', 'o', 'c', 'a' }, &loca }, { { 'm', 'a', 'x', 'p' }, &maxp },
        { { 'p', 'r', 'e', 'p' }, &m_prep } };
    std::vector<Table> tables;
    for (const Table &table : all) {
        // Absent tables, such as a font without hinting programs, get no directory entry.
        if (!table.data->isEmpty())
            tables.push_back(table);
    }
    const auto tableCount = uint16_t(tables.size());
    uint16_t power = 1, log2 = 0;
    // power is the largest power of two not above the table count. For 9 tables: power 8, log2 3,
    // searchRange 128, rangeShift 16.
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log2;
    }
    QByteArray &font = result.program;
    append32(font, 0x00010000);
    append16(font, tableCount);
    append16(font, uint16_t(power * 16));
    append16(font, log2);
    append16(font, uint16_t(tableCount * 16 - power * 16));
    // Table data begins after the 12-byte header and one 16-byte directory record per table.
    qsizetype offset = 12 + qsizetype(tableCount) * 16;
    qsizetype headAt = -1;
    for (const Table &table : tables) {
        font.append(table.tag.data(), 4);
        append32(font, checksum(table.data->constData(), table.data->size()));
        append32(font, uint32_t(offset));
        append32(font, uint32_t(table.data->size()));
        if (table.data == &head)
            headAt = offset;
        // Offsets advance by padded sizes, matching the padding written below.
        offset += (table.data->size() + 3) / 4 * 4;
    }
    for (const Table &table : tables) {
        font += *table.data;
        while (font.size() % 4)
            font.append('\0');
    }
    // The whole-font checksum is taken after every table is in place. Its difference from the
    // format's fixed constant goes into head's checkSumAdjustment.
    put32(font, headAt + 8, 0xb1b0afbau - checksum(font.constData(), font.size()));
    return result;
}

} // namespace platform::reporting::pdf
