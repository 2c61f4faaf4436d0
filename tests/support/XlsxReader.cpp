// The .xlsx reader of the tests: zip by its central directory, deflate by
// zlib, parts by QXmlStreamReader.
#include "XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <stdexcept>
#include <zlib.h>

namespace xlsxtest {

namespace reader_detail {

    [[noreturn]] void fail(const QString &why)
    {
        throw std::runtime_error(why.toStdString());
    }

    // Reads `size` bytes at `at` as a little-endian number, as every zip field is stored, and
    // throws instead of reading past the end when an offset taken from the archive is bad. For
    // bytes 50 4B 05 06, the loop runs from the last byte to the first and gives 0x06, 0x0605,
    // 0x06054B and then 0x06054B50.
    quint32 le(const QByteArray &bytes, qsizetype at, int size)
    {
        if (at < 0 || at + size > bytes.size())
            fail(QStringLiteral("zip: field beyond the end of the file at %1").arg(at));
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(at + i));
        return value;
    }

    QByteArray inflateRaw(const QByteArray &data, quint32 size)
    {
        // The output buffer gets exactly the size the directory states, so a single inflate call
        // must fill it and nothing more.
        QByteArray out(qsizetype(size), '\0');
        z_stream stream {};
        // Negative window bits select raw deflate without the zlib header and trailer, which is
        // how zip entries store their data.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            fail(QStringLiteral("zlib: inflateInit2"));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        // A single Z_FINISH call decides the result. A stream longer than `size` runs out of
        // output space and does not reach Z_STREAM_END. A shorter one ends with `produced` below
        // `size`. Both cases fail.
        const int result = inflate(&stream, Z_FINISH);
        const uLong produced = stream.total_out;
        // Frees the zlib state before the check, because fail() throws and would skip this call
        // otherwise.
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != size)
            fail(QStringLiteral("zip: deflate stream does not give its stated size"));
        return out;
    }

    // Column letters and row number of "AB12" as 0-based indexes.
    std::pair<int, int> cellIndex(const QString &ref)
    {
        // Letters count in base 26 with A = 1. For "AB12", A gives 1 and B gives 1*26+2 = 28, the
        // row text is "12", and the result is {11, 27}: row first, then column.
        int column = 0;
        qsizetype i = 0;
        for (; i < ref.size() && ref.at(i).isLetter(); ++i)
            column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        bool ok = false;
        const int row = ref.mid(i).toInt(&ok);
        // A reference without letters leaves column at 0, and a missing or non-numeric row fails
        // toInt or gives 0. Both throw.
        if (!ok || column == 0 || row == 0)
            fail(QStringLiteral("bad cell reference '%1'").arg(ref));
        return { row - 1, column - 1 };
    }

    // The fallback when an xf names a numFmtId that the styles part does not declare. Only ids 0
    // to 4 are spelled out, and any other id becomes "builtin:N" so tests can still compare it.
    QString builtInFormat(int id)
    {
        switch (id) {
        case 0:
            return QStringLiteral("General");
        case 1:
            return QStringLiteral("0");
        case 2:
            return QStringLiteral("0.00");
        case 3:
            return QStringLiteral("#,##0");
        case 4:
            return QStringLiteral("#,##0.00");
        default:
            return QStringLiteral("builtin:%1").arg(id);
        }
    }

    void requireWellFormed(const QXmlStreamReader &xml, const QString &part)
    {
        if (xml.hasError())
            fail(QStringLiteral("%1: %2 (line %3)").arg(part, xml.errorString()).arg(xml.lineNumber()));
    }

    // The text of every <t> under the current element (a shared string of
    // plain text or of rich-text runs), the reader left on its end.
    QString innerText(QXmlStreamReader &xml)
    {
        QString text;
        // Counts open elements, starting with the current one. readElementText consumes a whole
        // <t> up to its end tag, so the increment for <t> is undone at once. For
        // <si><r><t>a</t></r><r><t>b</t></r></si> it returns "ab".
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1String("t")) {
                    text += xml.readElementText();
                    --depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        return text;
    }

    // Fonts and fills are kept in file order because an xf refers to them by 0-based position.
    // Number formats are kept by their numFmtId.
    struct Styles
    {
        QMap<int, QString> formats;
        QList<std::pair<bool, QString>> fonts; // bold, colour
        // Each entry is empty for no solid fill, holds "solid" until an fgColor gives the colour,
        // or holds that colour's rgb.
        QList<QString> fills;
        QList<Style> xfs;
    };

    Styles readStyles(const QByteArray &bytes)
    {
        Styles styles;
        QXmlStreamReader xml(bytes);
        // Works in one pass. An xf is resolved at once against the fonts, fills and formats read
        // so far, so those sections must come before cellXfs. Because `in` is None outside the
        // three containers, the xf elements of cellStyleXfs are ignored.
        enum class In { None, Fonts, Fills, CellXfs } in = In::None;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()) {
                // Leaving a container resets `in`, so <font>, <b> or <fill> elsewhere in the part
                // is not counted.
                if (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("fills")
                    || xml.name() == QLatin1String("cellXfs"))
                    in = In::None;
                continue;
            }
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == QLatin1String("numFmt")) {
                styles.formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("fonts")) {
                in = In::Fonts;
            } else if (name == QLatin1String("fills")) {
                in = In::Fills;
            } else if (name == QLatin1String("cellXfs")) {
                in = In::CellXfs;
            } else if (in == In::Fonts && name == QLatin1String("font")) {
                styles.fonts.append({ false, QString() });
            } else if (in == In::Fonts && name == QLatin1String("b") && !styles.fonts.isEmpty()) {
                // A <b/> without val reads as an empty value, which is not "0", so it means bold.
                styles.fonts.last().first = a.value(QLatin1String("val")) != QLatin1String("0");
            } else if (in == In::Fonts && name == QLatin1String("color") && !styles.fonts.isEmpty()) {
                // A colour given by theme or index has no rgb and so stays empty.
                styles.fonts.last().second = a.value(QLatin1String("rgb")).toString();
            } else if (in == In::Fills && name == QLatin1String("fill")) {
                styles.fills.append(QString());
            } else if (in == In::Fills && name == QLatin1String("patternFill") && !styles.fills.isEmpty()) {
                styles.fills.last() = a.value(QLatin1String("patternType")) == QLatin1String("solid")
                    ? QStringLiteral("solid")
                    : QString();
            } else if (in == In::Fills && name == QLatin1String("fgColor") && !styles.fills.isEmpty()
                && styles.fills.last() == QLatin1String("solid")) {
                // Only the first fgColor after a solid patternFill is taken. After that the entry
                // no longer equals "solid".
                styles.fills.last() = a.value(QLatin1String("rgb")).toString();
            } else if (in == In::CellXfs && name == QLatin1String("xf")) {
                Style style;
                const int format = a.value(QLatin1String("numFmtId")).toInt();
                // A missing numFmtId reads as 0 and gives "General". A declared numFmt with a
                // built-in id overrides the built-in text.
                style.numberFormat = styles.formats.value(format, builtInFormat(format));
                const int font = a.value(QLatin1String("fontId")).toInt();
                // An out-of-range font id leaves the defaults rather than failing. A solid fill
                // that never got an rgb is reported as no fill.
                if (font >= 0 && font < styles.fonts.size()) {
                    style.bold = styles.fonts.at(font).first;
                    style.textColor = styles.fonts.at(font).second;
                }
                const int fill = a.value(QLatin1String("fillId")).toInt();
                if (fill >= 0 && fill < styles.fills.size())
                    style.fill = styles.fills.at(fill) == QLatin1String("solid") ? QString() : styles.fills.at(fill);
                styles.xfs.append(style);
            }
        }
        requireWellFormed(xml, QStringLiteral("xl/styles.xml"));
        return styles;
    }

    QStringList readSharedStrings(const QByteArray &bytes)
    {
        // Position in this list is the index that cells with t="s" carry.
        QStringList strings;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                strings << innerText(xml);
        }
        requireWellFormed(xml, QStringLiteral("xl/sharedStrings.xml"));
        return strings;
    }

    // rId -> target of a relationships part.
    QMap<QString, QString> readRelationships(const QByteArray &bytes, const QString &part)
    {
        // If an Id appears twice, the later Relationship replaces the earlier one.
        QMap<QString, QString> targets;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                    xml.attributes().value(QLatin1String("Target")).toString());
        }
        requireWellFormed(xml, part);
        return targets;
    }

    Worksheet readSheet(
        const QString &name, const QByteArray &bytes, const QString &part, const QStringList &strings, const Styles &styles)
    {
        Worksheet sheet;
        sheet.name = name;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("pane") && a.value(QLatin1String("state")) == QLatin1String("frozen")) {
                // ySplit and xSplit are counts of frozen rows and columns. A missing attribute
                // reads as 0.
                sheet.frozenRows = a.value(QLatin1String("ySplit")).toInt();
                sheet.frozenColumns = a.value(QLatin1String("xSplit")).toInt();
            } else if (xml.name() == QLatin1String("autoFilter")) {
                sheet.autoFilter = a.value(QLatin1String("ref")).toString();
            } else if (xml.name() == QLatin1String("col")) {
                const int min = a.value(QLatin1String("min")).toInt();
                const int max = a.value(QLatin1String("max")).toInt();
                // min and max are 1-based and inclusive. <col min="2" max="4" width="12"/> stores
                // width 12 for columns 1, 2 and 3.
                for (int c = min; c <= max; ++c)
                    sheet.columnWidths.insert(c - 1, a.value(QLatin1String("width")).toDouble());
            } else if (xml.name() == QLatin1String("c")) {
                // A <c> without r reads as "", which has no column, so cellIndex throws.
                const auto [row, column] = cellIndex(a.value(QLatin1String("r")).toString());
                Cell cell;
                cell.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : QString();
                // A missing s reads as 0, the first xf. A sheet with cells therefore needs at
                // least one cellXfs entry, or this check throws.
                const int style = a.value(QLatin1String("s")).toInt();
                if (style < 0 || style >= styles.xfs.size())
                    fail(QStringLiteral("%1: cell %2 has style %3 of %4")
                             .arg(part, a.value(QLatin1String("r")).toString())
                             .arg(style)
                             .arg(styles.xfs.size()));
                cell.style = styles.xfs.at(style);
                bool hasValue = false;
                // Reads up to this cell's </c>, taking the text of <v> or <is>. Other children,
                // such as a formula <f>, are skipped. A self-closing <c/> is reported as a start
                // followed by an end, so the loop stops after one read.
                while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                        cell.value = xml.readElementText();
                        hasValue = true;
                    } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                        cell.value = innerText(xml);
                        hasValue = true;
                    }
                }
                // A value without a t attribute is a number. A cell without a value keeps the
                // empty type.
                if (hasValue && cell.type.isEmpty())
                    cell.type = QStringLiteral("n");
                if (cell.type == QLatin1String("s")) {
                    const int index = cell.value.toInt();
                    if (index < 0 || index >= strings.size())
                        fail(QStringLiteral("%1: shared string %2 of %3").arg(part).arg(index).arg(strings.size()));
                    // Replaces the index with its text, so `value` never holds a shared-string
                    // index.
                    cell.value = strings.at(index);
                }
                // If the same reference appears twice, the later cell overwrites the earlier one.
                sheet.cells[row][column] = cell;
            }
        }
        requireWellFormed(xml, part);
        return sheet;
    }

} // namespace reader_detail

using namespace reader_detail;

// Finds the end record, walks the central directory it points to, follows each entry to its local
// header, then unpacks the data and checks its CRC.
QMap<QString, QByteArray> unzip(const QByteArray &zip)
{
    // The end of central directory record: 22 bytes plus a comment of up to 64 KiB.
    qsizetype end = -1;
    // The search runs backward from the last place a 22-byte record can start, down to 65535 bytes
    // earlier for the longest comment. An input shorter than 22 bytes skips the loop and fails.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at) {
        if (le(zip, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        fail(QStringLiteral("zip: no end of central directory"));
    // The 2-byte count of all entries is at offset 10, and the 4-byte offset of the directory is
    // at offset 16.
    const quint32 entries = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    QMap<QString, QByteArray> files;
    for (quint32 i = 0; i < entries; ++i) {
        if (le(zip, at, 4) != 0x02014b50)
            fail(QStringLiteral("zip: bad central directory entry %1").arg(i));
        const quint32 method = le(zip, at + 10, 2);
        const quint32 crc = le(zip, at + 16, 4);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extraLength = le(zip, at + 30, 2);
        const quint32 commentLength = le(zip, at + 32, 2);
        const qsizetype local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The next directory entry follows the variable-length name, extra field and comment of
        // this one.
        at += 46 + nameLength + extraLength + commentLength;

        if (le(zip, local, 4) != 0x04034b50)
            fail(QStringLiteral("zip: bad local header of %1").arg(name));
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the data start is taken from it. For a name of 19 bytes and no extra
        // field, data = local + 49.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        // Sizes come from the central directory, so entries whose local header leaves them as zero
        // still unpack.
        if (data + qsizetype(packed) > zip.size())
            fail(QStringLiteral("zip: %1 runs past the end").arg(name));
        const QByteArray stored = zip.mid(data, packed);
        QByteArray content;
        if (method == 0)
            content = stored;
        else if (method == 8)
            content = inflateRaw(stored, size);
        else
            fail(QStringLiteral("zip: %1 has compression method %2").arg(name).arg(method));
        if (crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc)
            fail(QStringLiteral("zip: CRC of %1").arg(name));
        // If a name occurs twice, the later entry replaces the earlier one.
        files.insert(name, content);
    }
    return files;
}

// The pointer refers into `cells` and stays valid only while the sheet is not changed.
const Cell *Worksheet::cell(int row, int column) const
{
    const auto r = cells.constFind(row);
    if (r == cells.constEnd())
        return nullptr;
    const auto c = r->constFind(column);
    return c == r->constEnd() ? nullptr : &*c;
}

QStringList Worksheet::rowValues(int row) const
{
    QStringList values;
    const auto r = cells.constFind(row);
    if (r == cells.constEnd())
        return values;
    for (auto c = r->constBegin(); c != r->constEnd(); ++c) {
        // Fills gaps with empty strings so that list position equals column index. Cells at
        // columns 0 and 3 give ["a", "", "", "d"]. Nothing is added after the last cell.
        while (values.size() < c.key())
            values << QString();
        values << c->value;
    }
    return values;
}

Workbook::Workbook(const QByteArray &bytes)
    : m_parts(unzip(bytes))
{
    // The steps run in order: the required parts, then well-formedness of every XML part, then
    // styles, shared strings and relationships. Each sheet then needs all three of these.
    for (const char *required : { "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/styles.xml",
             "xl/_rels/workbook.xml.rels" }) {
        if (!m_parts.contains(QLatin1String(required)))
            fail(QStringLiteral("xlsx: no part %1").arg(QLatin1String(required)));
    }
    const QStringList malformed = malformedParts();
    if (!malformed.isEmpty())
        fail(QStringLiteral("xlsx: malformed XML: %1").arg(malformed.join(QStringLiteral("; "))));

    const Styles styles = readStyles(part(QStringLiteral("xl/styles.xml")));
    // The shared strings part is optional. Without it, any cell with t="s" fails in readSheet.
    const QStringList strings = m_parts.contains(QStringLiteral("xl/sharedStrings.xml"))
        ? readSharedStrings(part(QStringLiteral("xl/sharedStrings.xml")))
        : QStringList();
    const QMap<QString, QString> targets
        = readRelationships(part(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("xl/_rels/workbook.xml.rels"));

    QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        const QString name = xml.attributes().value(QLatin1String("name")).toString();
        QString id;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            // The sheet's id is r:id in the relationships namespace. name() gives the local name,
            // so the match ignores the prefix.
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        }
        QString target = targets.value(id);
        if (target.isEmpty())
            fail(QStringLiteral("xlsx: sheet '%1' has no relationship").arg(name));
        // A target is relative to xl/ unless it starts at the package root:
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/a.xml" becomes
        // "xl/a.xml".
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        if (!m_parts.contains(target))
            fail(QStringLiteral("xlsx: sheet '%1' names the missing part %2").arg(name, target));
        sheets << readSheet(name, part(target), target, strings, styles);
    }
    requireWellFormed(xml, QStringLiteral("xl/workbook.xml"));

    // docProps/core.xml is not required, and this reader is never checked for errors. A missing
    // part gives an empty array and leaves `properties` empty.
    QXmlStreamReader core(part(QStringLiteral("docProps/core.xml")));
    while (!core.atEnd()) {
        core.readNext();
        // Keyed by qualified name, such as "dc:title". The root coreProperties is excluded, and so
        // is any unprefixed element.
        if (core.isStartElement() && !core.prefix().isEmpty() && core.name() != QLatin1String("coreProperties")) {
            const QString key = core.qualifiedName().toString();
            properties.insert(key, core.readElementText());
        }
    }
}

Workbook Workbook::load(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened throws with its path and the reason.
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return Workbook(file.readAll());
}

QStringList Workbook::malformedParts() const
{
    QStringList bad;
    for (auto p = m_parts.constBegin(); p != m_parts.constEnd(); ++p) {
        if (!p.key().endsWith(QLatin1String(".xml")) && !p.key().endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader xml(p.value());
        bool root = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // A part with no start element reads without error, which is why `root` is tracked so
            // that an empty part still counts as bad.
            root = root || xml.isStartElement();
        }
        if (xml.hasError() || !root)
            bad << QStringLiteral("%1: %2").arg(p.key(), xml.hasError() ? xml.errorString() : QStringLiteral("empty"));
    }
    return bad;
}

} // namespace xlsxtest
