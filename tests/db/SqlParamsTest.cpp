// Named parameters in statement texts: which colons are parameters, and the
// positional text the ODBC driver sends.
#include "platform/db/SqlParams_p.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// `occurrences` lists one name per parameter occurrence, in text order and spelled as written.
// `positional` is the text with each of those occurrences replaced by '?'.
struct ScanCase
{
    const char *why;
    const char *sql;
    QStringList occurrences;
    const char *positional;
};

class ParamScan : public testing::TestWithParam<ScanCase>
{
};

// Both the names found and the rewritten text must match, so a colon counted wrongly shows up in
// both.
TEST_P(ParamScan, FindsParametersOutsideLiteralsAndComments)
{
    const ScanCase &c = GetParam();
    const SqlParamScan scan = scanSqlParams(QString::fromUtf8(c.sql), true);
    EXPECT_EQ(scan.occurrences, c.occurrences) << c.why;
    EXPECT_EQ(scan.positional, QString::fromUtf8(c.positional)) << c.why;
}

// Doubled quotes inside a literal or quoted identifier do not end it. "::" and ":=" are not
// parameters. Names may hold '$', '#', digits and accented letters. An unterminated literal or
// comment runs to the end, so no parameter is found after it. A lone colon at the end stays as it
// is.
INSTANTIATE_TEST_SUITE_P(Table, ParamScan,
    testing::Values(ScanCase { "plain", "SELECT * FROM T WHERE A = :A AND B = :b_2", { "A", "b_2" },
                        "SELECT * FROM T WHERE A = ? AND B = ?" },
        ScanCase { "repeated name: one marker per occurrence", "WHERE :X = 1 OR :x = 2", { "X", "x" },
            "WHERE ? = 1 OR ? = 2" },
        ScanCase { "inside a string literal", "SELECT ':A', 'it''s :B' FROM DUAL WHERE C = :C", { "C" },
            "SELECT ':A', 'it''s :B' FROM DUAL WHERE C = ?" },
        ScanCase { "inside a quoted identifier", "SELECT \"a:b\", \"x\"\":y\" FROM T WHERE D = :D", { "D" },
            "SELECT \"a:b\", \"x\"\":y\" FROM T WHERE D = ?" },
        ScanCase { "line comment", "SELECT 1 -- :NOT here\nFROM T WHERE E = :E", { "E" },
            "SELECT 1 -- :NOT here\nFROM T WHERE E = ?" },
        ScanCase { "block comment with the tag", "SELECT /*PRG#8431*/ /* :NOT */ :F FROM DUAL", { "F" },
            "SELECT /*PRG#8431*/ /* :NOT */ ? FROM DUAL" },
        ScanCase { "double colon is no parameter", "SELECT A::TEXT, :G FROM T", { "G" }, "SELECT A::TEXT, ? FROM T" },
        ScanCase { "PL/SQL assignment", "BEGIN X := :H; END;", { "H" }, "BEGIN X := ?; END;" },
        ScanCase { "Oracle name characters", "VALUES (:A$1, :B#2, :3)", { "A$1", "B#2", "3" }, "VALUES (?, ?, ?)" },
        ScanCase { "accented name", "WHERE N = :AÇÃO", { "AÇÃO" }, "WHERE N = ?" },
        ScanCase { "time literal stays", "WHERE T = TO_DATE('12:30', 'HH24:MI')", {},
            "WHERE T = TO_DATE('12:30', 'HH24:MI')" },
        ScanCase { "unterminated literal swallows the rest", "SELECT 'abc :X", {}, "SELECT 'abc :X" },
        ScanCase { "unterminated comment", "SELECT 1 /* :X", {}, "SELECT 1 /* :X" },
        ScanCase { "a lone colon at the end", "SELECT :", {}, "SELECT :" },
        ScanCase { "parameter at the very end", "WHERE A=:Z", { "Z" }, "WHERE A=?" }));

// Names are compared without regard to case, and the first spelling is kept. "b" and "A" are
// repeats of "B" and "a", so the result is B, a, C.
TEST(ParamScan, DistinctNamesInOrderOfFirstOccurrence)
{
    EXPECT_EQ(distinctParamNames({ "B", "a", "b", "A", "C" }), (QStringList { "B", "a", "C" }));
}

} // namespace
