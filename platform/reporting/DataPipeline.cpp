// In-memory data pipeline.
#include "platform/reporting/DataPipeline.h"

#include "platform/reporting/ReportError.h"

namespace platform::reporting {

MemoryPipeline::MemoryPipeline(QStringList fields, std::vector<std::vector<QVariant>> rows)
    : m_fields(std::move(fields))
{
    for (auto &row : rows)
        addRow(std::move(row));
}

void MemoryPipeline::setFields(QStringList fields)
{
    m_fields = std::move(fields);
    // Stored rows are in the old field order, so they are dropped with the fields and the cursor
    // is unpositioned again.
    m_rows.clear();
    m_current = -1;
}

void MemoryPipeline::addRow(std::vector<QVariant> row)
{
    if (int(row.size()) != m_fields.size())
        throw ReportError(QStringLiteral("Linha com %1 valores para %2 campos").arg(row.size()).arg(m_fields.size()));
    m_rows.push_back(std::move(row));
}

void MemoryPipeline::clear()
{
    m_rows.clear();
    m_current = -1;
}

void MemoryPipeline::moveTo(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        throw ReportError(QStringLiteral("Linha %1 fora dos dados (%2 linhas)").arg(row).arg(m_rows.size()));
    m_current = row;
}

QVariant MemoryPipeline::value(const QString &field) const
{
    int index = -1;
    // Fast path when the same field is asked for as last time; the bound check matters because
    // setFields may have shortened the list since m_lastIndex was set.
    if (m_lastIndex < m_fields.size() && m_fields.at(m_lastIndex).compare(field, Qt::CaseInsensitive) == 0) {
        index = m_lastIndex;
    } else {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
        if (index < 0)
            throw ReportError(QStringLiteral("Campo '%1' não encontrado").arg(field));
        m_lastIndex = index;
    }
    // The field name is checked first, so an unknown field throws even with no current row; an
    // unpositioned cursor (-1) yields an invalid QVariant.
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return {};
    // The index is in range because addRow keeps every row as long as the field list.
    return m_rows[size_t(m_current)][size_t(index)];
}

} // namespace platform::reporting
