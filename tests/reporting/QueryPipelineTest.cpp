// The report pipeline over a database query, on an embedded SQLite file:
// the report's cursor is the query's, a closed query opens on demand.
#include "platform/reporting/QueryPipeline.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/Report.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

using namespace platform::reporting;
using platform::db::Connection;
using platform::db::Query;

namespace {

// Each test gets a new SQLite file in its own temporary folder and a connection opened on it.
class QueryPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("pipeline.db"));
        sqlite3 *db = nullptr;
        // The table is created and filled through sqlite3 directly, before the Connection opens
        // the file.
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // ANOMALIAS covers NULL, a value, and a blank-only value.
        const char *sql = "CREATE TABLE PESAGEM (LOTE NUMBER(6,0), PESO NUMBER(10,3), ANOMALIAS VARCHAR2(40));"
                          "INSERT INTO PESAGEM VALUES (1, 120.5, NULL);"
                          "INSERT INTO PESAGEM VALUES (2, 1234.25, '3,5');"
                          "INSERT INTO PESAGEM VALUES (3, 99.125, ' ');";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the connection opens the same file.
        sqlite3_close(db);
        connection.setDatabase(path);
        connection.open();
    }

    QTemporaryDir dir;
    Connection connection { QStringLiteral("sqlite") };
};

TEST_F(QueryPipelineTest, HandlersReadingTheQuerySeeTheLineBeingPrinted)
{
    Query query(connection);
    query.setSql(QStringLiteral("SELECT LOTE, PESO, ANOMALIAS FROM PESAGEM ORDER BY LOTE"));
    QueryPipeline rows(query); // closed: the report opens it
    Report report;
    report.setPipeline(&rows);
    report.detail().setHeight(5);
    Shape &cell = report.detail().addShape({ 0, 0, 20, 5 });
    report.detail().addDBText(QStringLiteral("PESO"), { 30, 0, 20, 3 }).setDisplayFormat(QStringLiteral("#,0.000"));
    QStringList seen;
    report.detail().setBeforePrint([&] {
        // The handler reads the query itself, so it sees the row of the line being printed;
        // trimmed() makes row 3's blank count as empty, as NULL does.
        const QString anomalies = query.fieldByName(QStringLiteral("ANOMALIAS")).asString().trimmed();
        seen << query.fieldByName(QStringLiteral("LOTE")).asString() + QLatin1Char(':') + anomalies;
        // The fill is set before each line prints, so each line gets its own colour.
        cell.setFillColor(anomalies.isEmpty() ? QColor(Qt::white) : QColor(255, 0, 0));
    });
    const auto document = report.produce();
    EXPECT_TRUE(query.isOpen());
    EXPECT_EQ(seen, (QStringList { "1:", "2:3,5", "3:" }));
    QStringList texts;
    std::vector<QRgb> fills;
    // Each line gives a cell shape and a PESO text; anything that is not a text here is a cell.
    for (const DisplayItem &item : document->page(0).items) {
        if (item.kind == DisplayItem::Kind::Text)
            texts << item.text;
        else
            fills.push_back(item.fill);
    }
    // "#,0.000" gives three decimals and thousands grouping, printed here with '.' for groups and
    // ',' for decimals.
    EXPECT_EQ(texts, (QStringList { "120,500", "1.234,250", "99,125" }));
    EXPECT_EQ(fills, (std::vector<QRgb> { qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(255, 255, 255) }));
}

TEST_F(QueryPipelineTest, AnEmptyResultPrintsNoValueAndAnUnknownFieldIsTheDatabaseError)
{
    Query query(connection);
    query.setSql(QStringLiteral("SELECT LOTE FROM PESAGEM WHERE LOTE > 100"));
    QueryPipeline rows(query);
    Report report;
    report.setPipeline(&rows);
    report.pageHeader().setHeight(5);
    report.pageHeader().addDBText(QStringLiteral("LOTE"), { 0, 0, 20, 3 });
    const auto document = report.produce();
    // The query returns no rows, so the header's field prints nothing and the page has no items.
    EXPECT_TRUE(document->page(0).items.empty());
    report.pageHeader().addDBText(QStringLiteral("NAO_EXISTE"), { 0, 0, 20, 3 });
    // The unknown field surfaces as the database layer's DbError, not as a ReportError.
    EXPECT_THROW(report.produce(), platform::db::DbError);
}

} // namespace
