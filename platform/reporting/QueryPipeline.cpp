// Report pipeline over a database query.
#include "platform/reporting/QueryPipeline.h"

#include "platform/db/Query.h"

namespace platform::reporting {

QueryPipeline::QueryPipeline(platform::db::Query &query)
    : m_query(&query)
{ }

int QueryPipeline::rowCount()
{
    // A closed query is opened here, so asking for the count is what fetches the rows.
    if (!m_query->isOpen())
        m_query->open();
    return m_query->recordCount();
}

void QueryPipeline::moveTo(int row)
{
    m_query->moveTo(row);
}

int QueryPipeline::currentRow() const
{
    // A closed query has no current row, which is reported as -1.
    return m_query->isOpen() ? m_query->recNo() : -1;
}

QVariant QueryPipeline::value(const QString &field) const
{
    // The field is looked up before the checks, so an unknown name throws even on a closed or
    // empty query; with no row to read, the value is a null QVariant.
    platform::db::Field &f = m_query->fieldByName(field);
    if (!m_query->isOpen() || m_query->recordCount() == 0 || m_query->eof())
        return {};
    return f.value();
}

} // namespace platform::reporting
