// (+) outer joins: each query block's marked tables become LEFT JOINs after
// the unmarked FROM items, ordered so that no ON names a table on its right.
// Checked on rows, with the refusals Oracle gives for the shapes it rejects.
#include "TestDb.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

using namespace oracle_test;
using platform::oracle::Translator;

namespace {

// One parameter row: the Oracle query, the exact SQLite text expected from
// Translator::translateText, and the rows the query must return against the general schema.
struct Join
{
    // The lambda at the end of the instantiation uses this as the gtest parameter name, so each
    // name must be unique and made only of letters, digits and underscores.
    const char *name;
    // Oracle SQL with (+) marks; it is translated for the text check and also passed to db.lines
    // for the row check.
    const char *oracle;
    // Compared for exact equality, so quoting, the added column aliases and the NULLS LAST added
    // to ORDER BY must match character for character; for example ORDER BY 1 is expected as ORDER
    // BY 1 ASC NULLS LAST.
    const char *sqlite;
    // Expected result lines in order, with columns joined by '|' and NULL spelled out, as the rows
    // here show; every query ends in ORDER BY 1, so the order is fixed. For example, registro 101
    // has no ID_DIA, so the left join gives 101|NULL.
    std::vector<const char *> rows;
};

// gtest builds a new fixture object for each parameter, so every case starts from its own TestDb.
class OuterJoins : public ::testing::TestWithParam<Join>
{
protected:
    // Creates the tables and rows listed above the instantiation before each case; the expected
    // rows depend on exactly that data.
    void SetUp() override { createGeneralSchema(db); }
    TestDb db;
};

// Checks the translated text and the query result separately; EXPECT_EQ lets both mismatches be
// reported in one run.
TEST_P(OuterJoins, RewriteAndRows)
{
    const Join &j = GetParam();
    // Kept as one QString so the same input goes to both checks.
    const QString oracle = QString::fromUtf8(j.oracle);
    EXPECT_EQ(Translator::translateText(oracle), QString::fromUtf8(j.sqlite));
    QStringList expected;
    // The rows are converted to QString so the list compares element by element with what db.lines
    // returns.
    for (const char *r : j.rows)
        expected.append(QString::fromUtf8(r));
    // db.lines gets the Oracle text, not j.sqlite, so the rows check whatever that path runs.
    // Worked case UnmarkedConditionFiltersAfterTheJoin: 101 and 103 have no matching day and 102's
    // day has ATIVO 0, so D.ATIVO = 1 in WHERE drops all three and only 100|3001 remains.
    EXPECT_EQ(db.lines(oracle), expected);
}

// Fixture: REGISTRO (ID_REGISTRO, ID_DIA, ID_IDADE): 100 1 1 | 101 - 2 | 102 2 - | 103 9 1
//          DIA (ID_DIA, NUMERO_DIA, ATIVO): 1 3001 1 | 2 3002 0 | 3 3003 1
//          IDADE (ID_IDADE, DESCRICAO, FAIXA): 1 '0-12 meses' 10 | 2 '12-24 meses' 20;  FAIXA: 10 'jovem'
INSTANTIATE_TEST_SUITE_P(Shapes, OuterJoins,
    ::testing::Values(
        // The shape SQLite rejects when the join is written in FROM order.
        Join { "MarkedTableListedFirst",
            "SELECT R.ID_REGISTRO, D.NUMERO_DIA FROM NEXOR_PEC.DIA D, NEXOR_PEC.REGISTRO R WHERE R.ID_DIA = D.ID_DIA "
            "(+) ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "R"."ID_DIA" = "D"."ID_DIA" ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001", "101|NULL", "102|3002", "103|NULL" } },
        Join { "MarkOnTheLeftSide",
            "SELECT R.ID_REGISTRO, D.NUMERO_DIA FROM NEXOR_PEC.DIA D, NEXOR_PEC.REGISTRO R WHERE D.ID_DIA (+) = "
            "R.ID_DIA ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "D"."ID_DIA" = "R"."ID_DIA" ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001", "101|NULL", "102|3002", "103|NULL" } },
        Join { "ChainPlacedInDependencyOrder",
            "SELECT R.ID_REGISTRO, I.DESCRICAO, F.NOME FROM NEXOR_PEC.FAIXA F, NEXOR_PEC.IDADE I, NEXOR_PEC.REGISTRO R "
            "WHERE F.FAIXA(+) = I.FAIXA AND I.ID_IDADE(+) = R.ID_IDADE ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "I"."DESCRICAO" AS "DESCRICAO", "F"."NOME" AS "NOME" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__IDADE" AS "I" ON "I"."ID_IDADE" = "R"."ID_IDADE" LEFT JOIN "NEXOR_PEC__FAIXA" AS "F" ON "F"."FAIXA" = "I"."FAIXA" ORDER BY 1 ASC NULLS LAST)~",
            { "100|0-12 meses|jovem", "101|12-24 meses|NULL", "102|NULL|NULL", "103|0-12 meses|jovem" } },
        // A marked condition with a constant joins; the day of 102 is
        // inactive, so 102 keeps its row with a NULL day.
        Join { "MarkedConstantConditionJoins",
            "SELECT R.ID_REGISTRO, D.NUMERO_DIA FROM NEXOR_PEC.REGISTRO R, NEXOR_PEC.DIA D WHERE R.ID_DIA = "
            "D.ID_DIA(+) AND D.ATIVO(+) = 1 ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "R"."ID_DIA" = "D"."ID_DIA" AND "D"."ATIVO" = 1 ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001", "101|NULL", "102|NULL", "103|NULL" } },
        // Without the mark the condition filters after the join, as on Oracle.
        Join { "UnmarkedConditionFiltersAfterTheJoin",
            "SELECT R.ID_REGISTRO, D.NUMERO_DIA FROM NEXOR_PEC.REGISTRO R, NEXOR_PEC.DIA D WHERE R.ID_DIA = "
            "D.ID_DIA(+) AND D.ATIVO = 1 ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "R"."ID_DIA" = "D"."ID_DIA" WHERE "D"."ATIVO" = 1 ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001" } },
        Join { "AntiJoin",
            "SELECT R.ID_REGISTRO FROM NEXOR_PEC.REGISTRO R, NEXOR_PEC.DIA D WHERE R.ID_DIA = D.ID_DIA(+) AND D.ID_DIA "
            "IS NULL ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "R"."ID_DIA" = "D"."ID_DIA" WHERE "D"."ID_DIA" IS NULL ORDER BY 1 ASC NULLS LAST)~",
            { "101", "103" } },
        Join { "EachUnionBranchOnItsOwn",
            "SELECT R.ID_REGISTRO, D.NUMERO_DIA FROM NEXOR_PEC.REGISTRO R, NEXOR_PEC.DIA D WHERE R.ID_DIA = "
            "D.ID_DIA(+) AND R.ID_REGISTRO < 102 "
            "UNION ALL SELECT R.ID_REGISTRO, I.DESCRICAO FROM NEXOR_PEC.IDADE I, NEXOR_PEC.REGISTRO R WHERE "
            "I.ID_IDADE(+) = R.ID_IDADE AND R.ID_REGISTRO >= 102 ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "R"."ID_DIA" = "D"."ID_DIA" WHERE "R"."ID_REGISTRO" < 102 UNION ALL SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "I"."DESCRICAO" AS "DESCRICAO" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__IDADE" AS "I" ON "I"."ID_IDADE" = "R"."ID_IDADE" WHERE "R"."ID_REGISTRO" >= 102 ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001", "101|NULL", "102|NULL", "103|0-12 meses" } },
        Join { "InlineViewOnItsOwn",
            "SELECT X.ID_REGISTRO, X.NUMERO_DIA, I.DESCRICAO FROM (SELECT R.ID_REGISTRO, R.ID_IDADE, D.NUMERO_DIA FROM "
            "NEXOR_PEC.DIA D, "
            "NEXOR_PEC.REGISTRO R WHERE R.ID_DIA = D.ID_DIA(+)) X, NEXOR_PEC.IDADE I WHERE X.ID_IDADE = I.ID_IDADE(+) "
            "ORDER BY 1",
            R"~(SELECT "X"."ID_REGISTRO" AS "ID_REGISTRO", "X"."NUMERO_DIA" AS "NUMERO_DIA", "I"."DESCRICAO" AS "DESCRICAO" FROM (SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "R"."ID_IDADE" AS "ID_IDADE", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "R"."ID_DIA" = "D"."ID_DIA") AS "X" LEFT JOIN "NEXOR_PEC__IDADE" AS "I" ON "X"."ID_IDADE" = "I"."ID_IDADE" ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001|0-12 meses", "101|NULL|12-24 meses", "102|3002|NULL", "103|NULL|0-12 meses" } },
        Join { "CorrelatedSubqueryWithItsOwnMarks",
            "SELECT R.ID_REGISTRO FROM NEXOR_PEC.REGISTRO R WHERE EXISTS (SELECT 1 FROM NEXOR_PEC.IDADE I, "
            "NEXOR_PEC.FAIXA F "
            "WHERE F.FAIXA(+) = I.FAIXA AND I.ID_IDADE = R.ID_IDADE AND F.NOME IS NULL) ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO" FROM "NEXOR_PEC__REGISTRO" AS "R" WHERE EXISTS (SELECT 1 AS "1" FROM "NEXOR_PEC__IDADE" AS "I" LEFT JOIN "NEXOR_PEC__FAIXA" AS "F" ON "F"."FAIXA" = "I"."FAIXA" WHERE "I"."ID_IDADE" = "R"."ID_IDADE" AND "F"."NOME" IS NULL) ORDER BY 1 ASC NULLS LAST)~",
            { "101" } },
        // Inner tables keep their order and their conditions; the outer one
        // joins on two conditions naming two different inner tables.
        Join { "TwoInnerTablesInOneOn",
            "SELECT R.ID_REGISTRO, D.NUMERO_DIA FROM NEXOR_PEC.DIA D, NEXOR_PEC.IDADE I, NEXOR_PEC.REGISTRO R "
            "WHERE I.ID_IDADE = R.ID_IDADE AND D.ID_DIA(+) = R.ID_DIA AND D.ATIVO(+) = I.ID_IDADE ORDER BY 1",
            R"~(SELECT "R"."ID_REGISTRO" AS "ID_REGISTRO", "D"."NUMERO_DIA" AS "NUMERO_DIA" FROM "NEXOR_PEC__IDADE" AS "I", "NEXOR_PEC__REGISTRO" AS "R" LEFT JOIN "NEXOR_PEC__DIA" AS "D" ON "D"."ID_DIA" = "R"."ID_DIA" AND "D"."ATIVO" = "I"."ID_IDADE" WHERE "I"."ID_IDADE" = "R"."ID_IDADE" ORDER BY 1 ASC NULLS LAST)~",
            { "100|3001", "101|NULL", "103|NULL" } }),
    [](const ::testing::TestParamInfo<Join> &info) { return std::string(info.param.name); });

// One query Oracle rejects, and the start of the error message the translator must raise for it.
struct Refused
{
    const char *oracle;
    // Matched as a prefix, so text after it in the thrown message is allowed.
    const char *message;
};

// No fixture state: the refusals are checked on translation alone, so the inputs may name tables
// such as R and D that are not in any schema.
class OuterJoinRefusals : public ::testing::TestWithParam<Refused>
{
};

TEST_P(OuterJoinRefusals, AsOracle)
{
    const Refused &r = GetParam();
    // Stays empty when no DbError is thrown; startsWith of a non-empty prefix then fails, so a
    // translation that succeeds counts as a failure.
    QString message;
    try {
        // The translated text is discarded because only the throw matters. An exception of any
        // other type leaves this block, and gtest reports the test as failed.
        Translator::translateText(QString::fromUtf8(r.oracle));
    } catch (const platform::db::DbError &e) {
        message = e.message();
    }
    // The streamed input and received message show which shape failed and what came back.
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(r.message))) << r.oracle << "\n -> " << message.toStdString();
}

// Each input holds one shape Oracle refuses. For example, D.B(+) = I.B(+) marks two tables in one
// predicate, and X.A(+) names an alias absent from the FROM list.
INSTANTIATE_TEST_SUITE_P(Shapes, OuterJoinRefusals,
    ::testing::Values(Refused { "SELECT 1 FROM R, D, I WHERE R.A = D.A(+) AND D.B(+) = I.B(+)",
                          "ORA-01468: a predicate may reference only one outer-joined table" },
        Refused { "SELECT 1 FROM R, D WHERE R.A = D.A(+) OR R.A IS NULL",
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN" },
        Refused { "SELECT 1 FROM R, D WHERE R.A = D.A(+) AND D.B(+) IN (1, 2)",
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN" },
        Refused { "SELECT 1 FROM R, D WHERE D.A(+) = (SELECT MAX(X) FROM T)",
            "ORA-01799: a column may not be outer-joined to a subquery" },
        Refused { "SELECT 1 FROM F, R, D WHERE R.A(+) = D.A AND D.A(+) = R.A",
            "ORA-01416: two tables cannot be outer-joined to each other" },
        Refused { "SELECT 1 FROM R JOIN I ON I.A = R.A, D WHERE R.B = D.B(+)",
            "ORA-25156: old style outer join (+) cannot be used with ANSI joins" },
        Refused {
            "SELECT 1 FROM R LEFT JOIN D ON R.A = D.A(+)", "ORA-30563: outer join operator (+) is not allowed here" },
        Refused {
            "SELECT D.A(+) FROM R, D WHERE R.A = D.A(+)", "ORA-30563: outer join operator (+) is not allowed here" },
        Refused { "SELECT 1 FROM R, D WHERE R.A = D.A(+) ORDER BY D.B(+)",
            "ORA-30563: outer join operator (+) is not allowed here" },
        Refused { "SELECT 1 FROM R WHERE EXISTS (SELECT 1 FROM D WHERE D.A = R.A(+))",
            "ORA-01705: an outer join cannot be specified on a correlation column" },
        Refused { "SELECT 1 FROM R, D WHERE R.A = B(+)",
            "ORA-03001: unimplemented feature: (+) on a column not qualified by its table" },
        Refused { "SELECT 1 FROM D WHERE D.A(+) = 1",
            "ORA-03001: unimplemented feature: (+) marks on every table of the FROM list" },
        Refused { "SELECT 1 FROM R, D WHERE R.A = X.A(+)", "ORA-00904: \"X\".\"A\": invalid identifier" }));

} // namespace
