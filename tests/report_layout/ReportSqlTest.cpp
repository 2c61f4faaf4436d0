// The statement texts built into the report library.
#include "report/ReportSql.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Fetches statements by file name through report::sqlText; checking both the start and the end
// shows the whole text comes back, with nothing trimmed or added at either end.
TEST(ReportSql, ReadsTheBuiltInStatementsUnchanged)
{
    const QString legenda = report::sqlText(QStringLiteral("legenda.sql"));
    EXPECT_TRUE(legenda.startsWith(QStringLiteral("SELECT MD.CODIGO, MD.DESCRICAO , SUM(CL.NUMERO) QTDE")));
    EXPECT_TRUE(legenda.endsWith(QStringLiteral("ORDER BY MD.CODIGO")));
    // Non-ASCII text survives (UTF-8).
    EXPECT_TRUE(report::sqlText(QStringLiteral("report.sql")).contains(QStringLiteral("Serviço de Inspeção Federal")));
}

TEST(ReportSql, AMissingStatementIsAnErrorNamingIt)
{
    try {
        report::sqlText(QStringLiteral("nao_existe.sql"));
        FAIL() << "a missing statement read as text";
    } catch (const std::runtime_error &e) {
        // The message carries the full resource path, ":/sql/" plus the name asked for, so the
        // exception alone shows which statement was missing.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral(":/sql/nao_existe.sql"))) << e.what();
    }
}

} // namespace
