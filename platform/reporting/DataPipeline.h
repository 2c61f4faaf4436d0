// Where a report's rows come from: a cursor over rows with fields by name.
// The engine moves the cursor itself (moveTo), so a handler that reads the
// underlying data set during a band's event sees the row being printed.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace platform::reporting {

class DataPipeline
{
public:
    virtual ~DataPipeline() = default;

    // Rows available now. Read again at the start of every (sub-)report
    // production, so a handler may reopen the data before its block prints.
    virtual int rowCount() = 0;
    virtual void moveTo(int row) = 0; // 0-based; only called with 0 <= row < rowCount()
    virtual int currentRow() const = 0;
    // Value of a field in the current row; null is an invalid QVariant.
    // An unknown field name throws ReportError naming the field.
    virtual QVariant value(const QString &field) const = 0;
};

// Rows held in memory (tests, benchmarks, small fixed lists).
class MemoryPipeline : public DataPipeline
{
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fields, std::vector<std::vector<QVariant>> rows = {});

    void setFields(QStringList fields);
    void addRow(std::vector<QVariant> row); // one value per field, in field order
    void clear(); // rows only
    const QStringList &fields() const { return m_fields; }

    int rowCount() override { return int(m_rows.size()); }
    void moveTo(int row) override;
    int currentRow() const override { return m_current; }
    QVariant value(const QString &field) const override;

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_current = -1;
    mutable int m_lastIndex = 0; // the last field looked up: lines read the same fields in turn
};

} // namespace platform::reporting
