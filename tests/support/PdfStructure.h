// The skeleton of a PDF file checked in-process, as a reader finds its
// objects: the header, startxref pointing at the cross-reference table, every
// entry in use pointing at "N 0 obj" of its own number, every stream's
// /Length ending at "endstream", the trailer naming the root and the size.
// Header-only: the PDF tests and the writer's fuzz target share it.
#pragma once

#include <QByteArray>
#include <QString>

namespace pdftest {

// Empty when the skeleton holds; else what is wrong.
inline QString structureProblem(const QByteArray &pdf)
{
    if (!pdf.startsWith("%PDF-1."))
        return QStringLiteral("no header");
    if (!pdf.endsWith("%%EOF\n"))
        return QStringLiteral("no end-of-file marker");
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        return QStringLiteral("no startxref");
    bool ok = false;
    const qsizetype xref = pdf.mid(startxref + 10, pdf.size() - startxref - 10 - 6).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= startxref || pdf.mid(xref, 5) != "xref\n")
        return QStringLiteral("startxref does not point at the table");
    const qsizetype countLine = xref + 5;
    const qsizetype countEnd = pdf.indexOf('\n', countLine);
    const QList<QByteArray> section = pdf.mid(countLine, countEnd - countLine).split(' ');
    if (section.size() != 2 || section[0] != "0")
        return QStringLiteral("the table is not one section from 0");
    const int count = section[1].toInt(&ok);
    if (!ok || count < 1)
        return QStringLiteral("no entries");
    const qsizetype entries = countEnd + 1;
    const qsizetype trailer = entries + qsizetype(count) * 20;
    if (pdf.mid(trailer, 8) != "trailer\n")
        return QStringLiteral("the table has not %1 entries of 20 bytes").arg(count);
    const QByteArray trailerText = pdf.mid(trailer, startxref - trailer);
    if (!trailerText.contains("/Size " + QByteArray::number(count) + ' ') || !trailerText.contains("/Root ")
        || !trailerText.contains("/ID ["))
        return QStringLiteral("the trailer lacks /Size, /Root or /ID");
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = pdf.mid(entries + qsizetype(i) * 20, 20);
        if (entry.size() != 20 || entry[10] != ' ' || entry[16] != ' ' || entry.right(2) != " \n")
            return QStringLiteral("entry %1 is malformed").arg(i);
        if (entry[17] == 'f')
            continue;
        const qsizetype offset = entry.left(10).toLongLong(&ok);
        const QByteArray head = QByteArray::number(i) + " 0 obj\n";
        if (!ok || offset <= 0 || offset >= xref || pdf.mid(offset, head.size()) != head)
            return QStringLiteral("entry %1 does not point at its object").arg(i);
        const qsizetype end = pdf.indexOf("endobj\n", offset);
        if (end < 0 || end > xref)
            return QStringLiteral("object %1 has no end").arg(i);
        const qsizetype stream = pdf.indexOf(">>\nstream\n", offset);
        if (stream >= 0 && stream < end) {
            const qsizetype lengthAt = pdf.lastIndexOf("/Length ", stream);
            if (lengthAt < offset)
                return QStringLiteral("stream %1 has no /Length").arg(i);
            qsizetype digitsEnd = lengthAt + 8;
            while (digitsEnd < stream && pdf.at(digitsEnd) >= '0' && pdf.at(digitsEnd) <= '9')
                ++digitsEnd;
            const qsizetype length = pdf.mid(lengthAt + 8, digitsEnd - lengthAt - 8).toLongLong(&ok);
            const qsizetype data = stream + 10;
            if (!ok || pdf.mid(data + length, 11) != "\nendstream\n")
                return QStringLiteral("stream %1's length does not end at endstream").arg(i);
        }
    }
    return {};
}

} // namespace pdftest
