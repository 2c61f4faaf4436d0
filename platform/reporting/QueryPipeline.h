// A report pipeline over a query of the database layer: the engine's cursor
// is the query's own, so handlers reading the query see the row being printed.
#pragma once

#include "platform/reporting/DataPipeline.h"

namespace platform::db {
class Query;
}

namespace platform::reporting {

class QueryPipeline : public DataPipeline
{
public:
    explicit QueryPipeline(platform::db::Query &query); // not owned; must outlive the pipeline's use

    // A closed query is opened with the parameters it holds, as a report
    // asks for its data; a failing opening throws the database's error.
    int rowCount() override;
    void moveTo(int row) override;
    int currentRow() const override;
    // Unknown fields throw the database layer's error naming the field.
    QVariant value(const QString &field) const override;

    platform::db::Query &query() const { return *m_query; }

private:
    platform::db::Query *m_query;
};

} // namespace platform::reporting
