// PDF metadata: the XMP packet and the dates.
#include "platform/reporting/PdfMetadata.h"

#include <QtGlobal>

namespace platform::reporting::pdfmetadata {

namespace {

    // Text placed in element content and in double-quoted attributes has its markup characters
    // escaped with Qt's HTML escaping.
    QString xmlEscaped(const QString &text)
    {
        return text.toHtmlEscaped();
    }

    // Formats a UTC offset given in seconds as a sign, two-digit hours, `separator` and two-digit
    // minutes, and drops any leftover seconds. For example, -12600 with "'" gives -03'30, and 0
    // gives +00, the separator, then 00.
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
    return QStringLiteral("phmap");
}

QByteArray pdfDate(const QDateTime &time)
{
    // The offset is written with apostrophes, and one more apostrophe closes it, as in +01'00'.
    return (QStringLiteral("D:") + time.toString(QStringLiteral("yyyyMMddHHmmss"))
        + offsetText(time.offsetFromUtc(), "'") + QLatin1Char('\''))
        .toLatin1();
}

QString xmpDate(const QDateTime &time)
{
    // Uses the same clock fields as pdfDate, but writes the offset as +01:00 with no trailing
    // mark.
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
    // The title element is always written, even when the title is empty.
    packet = packet.arg(xmlEscaped(info.title));
    if (!info.author.isEmpty())
        packet += QStringLiteral("      <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                      .arg(xmlEscaped(info.author));
    // CreateDate and ModifyDate both take the same `created` value.
    packet += QStringLiteral(
        "    </rdf:Description>\n"
        "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" xmp:CreatorTool=\"%1\" "
        "xmp:CreateDate=\"%2\" xmp:ModifyDate=\"%2\"/>\n"
        "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"%3\"/>\n")
                  .arg(xmlEscaped(info.creator), xmpDate(created), xmlEscaped(producer()));
    // Only archives declare PDF/A-1b conformance, as part 1, level B.
    if (archive)
        packet += QStringLiteral("    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\" "
                                 "pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n");
    packet += QStringLiteral("  </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return packet.toUtf8();
}

} // namespace platform::reporting::pdfmetadata
