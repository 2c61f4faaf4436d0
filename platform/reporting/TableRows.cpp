// CSV writer of a report's table rows.
#include "platform/reporting/TableRows.h"

#include "platform/reporting/OutputFile.h"
#include "platform/reporting/ReportError.h"


namespace platform::reporting::CsvDevice {

// Returns the value as it is unless it holds a comma, a double quote, a CR or an LF; an empty
// value stays empty, with no quotes.
QString field(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    // Quotes are doubled before the wrapping: say "hi" goes out as "say ""hi""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray text(const QStringList &captions, const QList<QStringList> &rows)
{
    QString out;
    // Appends one record to out: the fields joined by commas, each passed through field(), then
    // CRLF; an empty list gives a bare CRLF.
    const auto record = [&out](const QStringList &fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += field(fields.at(i));
        }
        out += QLatin1String("\r\n");
    };
    // The captions record is always written first, so an empty captions list still leaves a blank
    // first line.
    record(captions);
    for (const QStringList &row : rows)
        record(row);
    return out.toUtf8();
}

void write(const TableRowsProvider &provider, const QString &path)
{
    const QByteArray bytes = text(provider.captions(), provider.rows());
    OutputFile::write(path, bytes);
}

} // namespace platform::reporting::CsvDevice
