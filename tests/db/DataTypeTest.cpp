// The connection's mapping rules and the drivers' reading of column types,
// as tables: declared SQLite types, and ODBC column descriptions as Oracle's
// driver gives them (the SQLite ODBC driver of the behaviour suite reports
// NUMBER(p,s) as text, so its types cannot show this).
#include "platform/compat/OdbcHeaders.h"
#include "platform/db/DataType.h"
#include "platform/db/OdbcDriver_p.h"
#include "platform/db/SqliteDriver_p.h"
#include "tests/db/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// One row of the rule table: a source type with its precision and scale and the type the Oracle
// rules should give; why is printed when the row fails.
struct RuleCase
{
    const char *why;
    DataType source;
    int precision;
    int scale;
    DataType expected;
};

class OracleRules : public testing::TestWithParam<RuleCase>
{
};

// applyMapRules is called with the rule list alone, without a connection or driver.
TEST_P(OracleRules, MapSourceTypes)
{
    const RuleCase &c = GetParam();
    EXPECT_EQ(applyMapRules(oracleMapRules(), c.source, c.precision, c.scale), c.expected) << c.why;
}

// The rows sit on each rule's edges: precision 2 against 3 splits SByte from Int16, 4 against 5
// Int16 from Int32, and 8 against 9 ends the Int32 rule; FmtBCD becomes Double only with precision
// and scale up to 38, while DateTime matches whatever its precision and scale.
INSTANTIATE_TEST_SUITE_P(Table, OracleRules,
    testing::Values(RuleCase { "NUMBER(1,0)", DataType::BCD, 1, 0, DataType::SByte },
        RuleCase { "NUMBER(2,0)", DataType::BCD, 2, 0, DataType::SByte },
        RuleCase { "NUMBER(3,0)", DataType::BCD, 3, 0, DataType::Int16 },
        RuleCase { "NUMBER(4,0)", DataType::BCD, 4, 0, DataType::Int16 },
        RuleCase { "NUMBER(5,0)", DataType::BCD, 5, 0, DataType::Int32 },
        RuleCase { "NUMBER(8,0)", DataType::BCD, 8, 0, DataType::Int32 },
        RuleCase { "NUMBER(9,0): no rule, the driver's default", DataType::BCD, 9, 0, DataType::BCD },
        RuleCase { "NUMBER(12,0): no rule", DataType::BCD, 12, 0, DataType::BCD },
        RuleCase { "NUMBER(10,2)", DataType::FmtBCD, 10, 2, DataType::Double },
        RuleCase { "NUMBER(38,38)", DataType::FmtBCD, 38, 38, DataType::Double },
        RuleCase { "scale 39 is past the rule's bound", DataType::FmtBCD, 38, 39, DataType::FmtBCD },
        RuleCase { "precision 39 is past the rule's bound", DataType::FmtBCD, 39, 2, DataType::FmtBCD },
        RuleCase { "DATE", DataType::DateTime, 0, 0, DataType::DateTimeStamp },
        RuleCase { "DATE with odd precision still matches", DataType::DateTime, 19, 7, DataType::DateTimeStamp },
        RuleCase { "NUMBER without precision stays double", DataType::Double, 0, 0, DataType::Double },
        RuleCase { "text untouched", DataType::String, 30, 0, DataType::String },
        RuleCase { "blob untouched", DataType::Blob, 0, 0, DataType::Blob }));

// Pins the list: five rules, the first sending FmtBCD with precision 0 to 38 and scale 1 to 38 to
// Double, the fifth sending DateTime to DateTimeStamp with all four bounds zero.
TEST(MapRules, ExactlyTheFiveRulesInOrder)
{
    const MapRules rules = oracleMapRules();
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0].source, DataType::FmtBCD);
    EXPECT_EQ(rules[0].precisionMin, 0);
    EXPECT_EQ(rules[0].precisionMax, 38);
    EXPECT_EQ(rules[0].scaleMin, 1);
    EXPECT_EQ(rules[0].scaleMax, 38);
    EXPECT_EQ(rules[0].target, DataType::Double);
    EXPECT_EQ(rules[4].source, DataType::DateTime);
    EXPECT_FALSE(rules[4].precisionMin || rules[4].precisionMax || rules[4].scaleMin || rules[4].scaleMax);
    EXPECT_EQ(rules[4].target, DataType::DateTimeStamp);
}

// Rules are tried in order and the first match wins: precision 10 is within the first rule's
// maximum of 10, 11 falls through to the second rule, which has no bounds, and an empty list
// returns the source type.
TEST(MapRules, FirstMatchWinsAndNoRulesKeepTheSource)
{
    const MapRules rules {
        { DataType::BCD, {}, 10, {}, {}, DataType::Int32 },
        { DataType::BCD, {}, {}, {}, {}, DataType::Int64 },
    };
    EXPECT_EQ(applyMapRules(rules, DataType::BCD, 10, 0), DataType::Int32);
    EXPECT_EQ(applyMapRules(rules, DataType::BCD, 11, 0), DataType::Int64);
    EXPECT_EQ(applyMapRules({}, DataType::BCD, 2, 0), DataType::BCD);
}

// A column type as declared in SQLite, with the type, precision and scale the driver is expected
// to read from it.
struct DeclCase
{
    const char *declared;
    DataType type;
    int precision;
    int scale;
};

class SqliteDeclaredType : public testing::TestWithParam<DeclCase>
{
};

// sqliteSourceType works from the declaration text alone; no database is opened.
TEST_P(SqliteDeclaredType, ReadsAsOracleWould)
{
    const DeclCase &c = GetParam();
    const SourceType s = sqliteSourceType(QString::fromUtf8(c.declared));
    EXPECT_EQ(s.type, c.type) << c.declared;
    EXPECT_EQ(s.precision, c.precision) << c.declared;
    EXPECT_EQ(s.scale, c.scale) << c.declared;
}

// Case and spaces inside the parentheses are ignored; NUMBER(*,0) and INTEGER read as precision
// 38, a bare CHAR as length 1, and an empty declaration, unreadable digits or an unknown name give
// Unknown.
INSTANTIATE_TEST_SUITE_P(Table, SqliteDeclaredType,
    testing::Values(DeclCase { "NUMBER(2,0)", DataType::BCD, 2, 0 }, DeclCase { "NUMBER(8)", DataType::BCD, 8, 0 },
        DeclCase { "number( 10 , 2 )", DataType::FmtBCD, 10, 2 }, DeclCase { "NUMBER", DataType::Double, 0, 0 },
        DeclCase { "NUMBER(*,0)", DataType::BCD, 38, 0 }, DeclCase { "INTEGER", DataType::BCD, 38, 0 },
        DeclCase { "FLOAT", DataType::Double, 0, 0 }, DeclCase { "VARCHAR2(60)", DataType::String, 60, 0 },
        DeclCase { "VARCHAR2(60 CHAR)", DataType::String, 60, 0 }, DeclCase { "CHAR(1)", DataType::String, 1, 0 },
        DeclCase { "CHAR", DataType::String, 1, 0 }, DeclCase { "CLOB", DataType::String, 0, 0 },
        DeclCase { "DATE", DataType::DateTime, 0, 0 }, DeclCase { "TIMESTAMP(6)", DataType::DateTimeStamp, 0, 0 },
        DeclCase { "BLOB", DataType::Blob, 0, 0 }, DeclCase { "RAW(16)", DataType::Blob, 16, 0 },
        DeclCase { "", DataType::Unknown, 0, 0 }, // expression: typed by its values
        DeclCase { "NUMBER(x,1)", DataType::Unknown, 0, 0 }, DeclCase { "GEOMETRY", DataType::Unknown, 0, 0 }));

// One ODBC column description, as SQL type code, column size, decimal digits and type name, with
// the source type the driver should derive and the type after the rules.
struct OdbcCase
{
    const char *why;
    int sqlType;
    qulonglong size;
    int digits;
    const char *typeName;
    DataType source;
    DataType mapped; // through the five rules
};

class OdbcColumnType : public testing::TestWithParam<OdbcCase>
{
};

// The four values go to odbcSourceType in struct order; the result then passes through the same
// rules as the SQLite path.
TEST_P(OdbcColumnType, MapsLikeOracle)
{
    const OdbcCase &c = GetParam();
    const SourceType s = odbcSourceType({ c.sqlType, c.size, c.digits, QString::fromUtf8(c.typeName) });
    EXPECT_EQ(s.type, c.source) << c.why;
    EXPECT_EQ(applyMapRules(oracleMapRules(), s.type, s.precision, s.scale), c.mapped) << c.why;
}

// DECIMAL and NUMERIC with scale 0 give BCD, with a scale above 0 FmtBCD, and without precision or
// with a negative scale Double; a column named DATE, in either case, gives DateTime whether
// reported as timestamp or date, another date-coded name stays Date, and an unhandled code such as
// SQL_GUID reads as text.
INSTANTIATE_TEST_SUITE_P(Table, OdbcColumnType,
    testing::Values(OdbcCase { "NUMBER(2,0)", SQL_DECIMAL, 2, 0, "NUMBER", DataType::BCD, DataType::SByte },
        OdbcCase { "NUMBER(4,0)", SQL_DECIMAL, 4, 0, "NUMBER", DataType::BCD, DataType::Int16 },
        OdbcCase { "NUMBER(8,0)", SQL_DECIMAL, 8, 0, "NUMBER", DataType::BCD, DataType::Int32 },
        OdbcCase { "NUMBER(10,2)", SQL_DECIMAL, 10, 2, "NUMBER", DataType::FmtBCD, DataType::Double },
        OdbcCase { "NUMBER(12,0): driver default", SQL_DECIMAL, 12, 0, "NUMBER", DataType::BCD, DataType::BCD },
        OdbcCase { "NUMERIC(5,0)", SQL_NUMERIC, 5, 0, "NUMBER", DataType::BCD, DataType::Int32 },
        OdbcCase {
            "NUMBER without precision (COUNT, SUM)", SQL_DECIMAL, 0, 0, "NUMBER", DataType::Double, DataType::Double },
        OdbcCase {
            "float NUMBER with negative scale", SQL_DECIMAL, 38, -127, "NUMBER", DataType::Double, DataType::Double },
        OdbcCase { "NUMBER reported as SQL_DOUBLE", SQL_DOUBLE, 15, 0, "NUMBER", DataType::Double, DataType::Double },
        OdbcCase {
            "DATE as timestamp", SQL_TYPE_TIMESTAMP, 19, 0, "DATE", DataType::DateTime, DataType::DateTimeStamp },
        OdbcCase {
            "DATE as date (SQLite ODBC)", SQL_TYPE_DATE, 10, 0, "date", DataType::DateTime, DataType::DateTimeStamp },
        OdbcCase {
            "TIMESTAMP", SQL_TYPE_TIMESTAMP, 26, 6, "TIMESTAMP(6)", DataType::DateTimeStamp, DataType::DateTimeStamp },
        OdbcCase { "a plain date", SQL_TYPE_DATE, 10, 0, "SOMEDATE", DataType::Date, DataType::Date },
        OdbcCase { "VARCHAR2", SQL_WVARCHAR, 60, 0, "VARCHAR2", DataType::String, DataType::String },
        OdbcCase { "CHAR", SQL_CHAR, 1, 0, "CHAR", DataType::String, DataType::String },
        OdbcCase { "CLOB", SQL_WLONGVARCHAR, 2147483647, 0, "CLOB", DataType::String, DataType::String },
        OdbcCase { "BLOB", SQL_LONGVARBINARY, 2147483647, 0, "BLOB", DataType::Blob, DataType::Blob },
        OdbcCase { "RAW", SQL_VARBINARY, 16, 0, "RAW", DataType::Blob, DataType::Blob },
        OdbcCase { "INTEGER", SQL_INTEGER, 10, 0, "INTEGER", DataType::Int32, DataType::Int32 },
        OdbcCase { "SMALLINT", SQL_SMALLINT, 5, 0, "SMALLINT", DataType::Int16, DataType::Int16 },
        OdbcCase { "BIGINT", SQL_BIGINT, 19, 0, "BIGINT", DataType::Int64, DataType::Int64 },
        OdbcCase { "unknown type read as text", SQL_GUID, 36, 0, "GUID", DataType::String, DataType::String }));

} // namespace
