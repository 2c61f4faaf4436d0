// Rows a report can hand out as a table (for the CSV export of the preview),
// and the CSV writer for them. The engine knows nothing of what the rows mean.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::reporting {

// What a report offers for CSV: its column captions and the rows it prints,
// in printed order, as the texts printed.
class TableRowsProvider
{
public:
    virtual ~TableRowsProvider() = default;
    virtual QStringList captions() const = 0;
    virtual QList<QStringList> rows() const = 0;
};

// A provider over two functions, for reports that already have both lists.
class FunctionRowsProvider : public TableRowsProvider
{
public:
    FunctionRowsProvider(std::function<QStringList()> captions, std::function<QList<QStringList>()> rows)
        : m_captions(std::move(captions))
        , m_rows(std::move(rows))
    { }
    QStringList captions() const override { return m_captions ? m_captions() : QStringList(); }
    QList<QStringList> rows() const override { return m_rows ? m_rows() : QList<QStringList>(); }

private:
    std::function<QStringList()> m_captions;
    std::function<QList<QStringList>()> m_rows;
};

namespace CsvDevice {
    // RFC 4180: fields holding a comma, a double quote or a line break are
    // quoted with quotes doubled; CRLF after every record; UTF-8, no BOM.
    QString field(const QString &value);
    QByteArray text(const QStringList &captions, const QList<QStringList> &rows);
    // The captions record, then one record per row. The file is replaced only
    // when the whole text is written; throws ReportError naming the file.
    void write(const TableRowsProvider &provider, const QString &path);
} // namespace CsvDevice

} // namespace platform::reporting
