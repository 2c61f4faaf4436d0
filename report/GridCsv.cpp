// CSV writing for the grid export and the raw statement rows.
#include "report/GridCsv.h"

#include "platform/reporting/OutputFile.h"

#include <stdexcept>

namespace report {

QString csvField(const QString &value)
{
    // Quoting is needed only when a comma, double quote, CR or LF occurs. The loop stops at the
    // first such character.
    bool quote = false;
    for (const QChar c : value) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return value;
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    // Each double quote is written twice inside the enclosing pair, so a"b becomes "a""b". The
    // earlier reserve covers only the two outer quotes.
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

    void appendRecord(QString &out, const QStringList &fields)
    {
        // Commas go only between fields, with none after the last. An empty field list still gives
        // a record of just CRLF.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += csvField(fields.at(i));
        }
        out += QLatin1String("\r\n");
    }

} // namespace

QByteArray gridCsv(const QStringList &header, const QList<QStringList> &rows)
{
    QString text;
    appendRecord(text, header);
    for (const QStringList &row : rows)
        appendRecord(text, row);
    // toUtf8 adds no byte order mark, so the first header field starts at the text's first byte.
    return text.toUtf8();
}

void writeGridCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    platform::reporting::OutputFile::write(path, gridCsv(header, rows));
}

} // namespace report
