// PDF metadata: the XMP packet and the rewrite of the information dictionary.
#include "platform/reporting/PdfMetadata.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <vector>

namespace platform::reporting::pdfmetadata {

namespace {

    QString xmlEscaped(const QString &text)
    {
        return text.toHtmlEscaped();
    }

    // A PDF text string in UTF-16BE with its byte order mark, as hex, so no
    // character of the text needs escaping.
    QByteArray pdfText(const QString &text)
    {
        QByteArray hex("<FEFF");
        for (const QChar c : text)
            hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        hex += '>';
        return hex;
    }

    QString offsetText(int seconds, const char *separator)
    {
        const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
        seconds = qAbs(seconds);
        return QStringLiteral("%1%2%3%4")
            .arg(sign)
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(separator))
            .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
    }

} // namespace

QString producer()
{
    return QStringLiteral("Qt ") + QLatin1String(qVersion());
}

QByteArray pdfDate(const QDateTime &time)
{
    return (QStringLiteral("D:") + time.toString(QStringLiteral("yyyyMMddHHmmss"))
        + offsetText(time.offsetFromUtc(), "'") + QLatin1Char('\''))
        .toLatin1();
}

QString xmpDate(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offsetText(time.offsetFromUtc(), ":");
}

QByteArray xmp(const DocumentInfo &info, const QDateTime &created, bool archive)
{
    QString packet = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n"
        "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n");
    packet = packet.arg(xmlEscaped(info.title));
    if (!info.author.isEmpty())
        packet += QStringLiteral("      <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                      .arg(xmlEscaped(info.author));
    packet += QStringLiteral(
        "    </rdf:Description>\n"
        "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" xmp:CreatorTool=\"%1\" "
        "xmp:CreateDate=\"%2\" xmp:ModifyDate=\"%2\"/>\n"
        "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"%3\"/>\n")
                  .arg(xmlEscaped(info.creator), xmpDate(created), xmlEscaped(producer()));
    if (archive)
        packet += QStringLiteral("    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\" "
                                 "pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n");
    packet += QStringLiteral("  </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return packet.toUtf8();
}

bool rewriteInfo(QByteArray &pdf, const DocumentInfo &info, const QDateTime &created)
{
    // The last cross-reference table, its trailer and the table's entries.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer", startxref);
    const qsizetype xref = pdf.lastIndexOf("xref", trailer);
    if (startxref < 0 || trailer < 0 || xref <= 0 || pdf.indexOf("xref", xref + 4) != startxref + 5
        || (pdf.at(xref - 1) != '\n' && pdf.at(xref - 1) != '\r'))
        return false;
    const QByteArray trailerText = pdf.mid(trailer, startxref - trailer);
    const QRegularExpressionMatch infoRef
        = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R")).match(QString::fromLatin1(trailerText));
    const QRegularExpressionMatch section
        = QRegularExpression(QStringLiteral("\\Axref\\s*\\r?\\n0 (\\d+)\\s*\\r?\\n"))
              .match(QString::fromLatin1(pdf.mid(xref, trailer - xref)));
    if (!infoRef.hasMatch() || !section.hasMatch())
        return false;
    const int infoObject = infoRef.captured(1).toInt();
    const int count = section.captured(1).toInt();
    const qsizetype entries = xref + section.capturedLength(0);
    constexpr int EntrySize = 20; // "nnnnnnnnnn ggggg n \n"
    if (infoObject <= 0 || infoObject >= count || entries + qsizetype(count) * EntrySize > trailer)
        return false;
    std::vector<qsizetype> offsets(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        offsets[size_t(i)] = pdf.mid(entries + qsizetype(i) * EntrySize, 10).toLongLong(&ok);
        if (!ok)
            return false;
    }

    // The dictionary of the information object, without the entries rewritten here.
    const qsizetype object = offsets[size_t(infoObject)];
    const qsizetype end = pdf.indexOf("endobj", object);
    const qsizetype open = pdf.indexOf("<<", object);
    const qsizetype close = pdf.lastIndexOf(">>", end);
    if (end < 0 || open < 0 || close < open || end > xref
        || !pdf.mid(object, open - object).trimmed().startsWith(QByteArray::number(infoObject) + " 0 obj"))
        return false;
    const qsizetype numberAt = startxref + 9; // after "startxref"
    const qsizetype numberEnd = pdf.indexOf("%%EOF", numberAt);
    if (numberEnd < 0)
        return false;

    // Qt writes each entry on a line of its own; dates and the producer hold
    // no line break. Every other byte of the dictionary stays as it was.
    const QList<QByteArray> lines = pdf.mid(open + 2, close - open - 2).split('\n');
    QList<QByteArray> kept;
    for (const QByteArray &line : lines) {
        const QByteArray key = line.trimmed();
        if (!(key.startsWith("/Author") || key.startsWith("/CreationDate") || key.startsWith("/ModDate")
                || key.startsWith("/Producer")))
            kept << line;
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    QByteArray body = kept.join('\n') + '\n';
    if (!info.author.isEmpty())
        body += "/Author " + pdfText(info.author) + '\n';
    body += "/Producer " + pdfText(producer()) + '\n';
    const QByteArray date = pdfDate(created);
    body += "/CreationDate (" + date + ")\n/ModDate (" + date + ")\n";

    QByteArray out = pdf;
    const qsizetype delta = body.size() - (close - open - 2);
    out.replace(open + 2, close - open - 2, body);
    // Every object after the dictionary moved by `delta`; so did the table.
    for (int i = 1; i < count; ++i) {
        if (offsets[size_t(i)] > object) {
            const QByteArray number = QByteArray::number(offsets[size_t(i)] + delta).rightJustified(10, '0');
            out.replace(entries + delta + qsizetype(i) * EntrySize, 10, number);
        }
    }
    out.replace(numberAt + delta, numberEnd - numberAt, "\n" + QByteArray::number(xref + delta) + "\n");
    pdf = out;
    return true;
}

} // namespace platform::reporting::pdfmetadata
