// Oracle functions and operators as translated statements answer them:
// SELECT <expression> FROM DUAL on a pinned clock, under Oracle's default NLS
// settings and under the Brazilian ones the host's NLS procedure sets.
#include "TestDb.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace oracle_test;

namespace {

// One row of a case table: the expression is placed in SELECT ... R FROM DUAL and its outcome
// compared with result.
struct FunctionCase
{
    const char *expression;
    const char *result; // the single value as TestDb prints it
};

class OracleFunctions : public ::testing::Test
{
protected:
    // Each test gets a fresh fixture and TestDb whose clock is pinned to 2025-12-16 14:05:09, so
    // SYSDATE - 0.5 is 02:05:09 the same day and ROUND(SYSDATE) moves to the next midnight.
    void SetUp() override { db.setNow(QDateTime(QDate(2025, 12, 16), QTime(14, 5, 9))); }

    // Sets the session's NLS fields directly: DD/MM/YYYY as the default date format, ',' as
    // decimal and '.' as group character. The change lasts only for the current test's fixture.
    void brazilian()
    {
        db.session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
        db.session().decimalChar = QLatin1Char(',');
        db.session().groupChar = QLatin1Char('.');
    }

    // Turns each outcome into one string, so one table holds both answers and errors: the single
    // printed line, "<n rows>" for any other number of lines, or the DbError's full message when
    // the statement fails. Other exception types are not caught.
    void check(const FunctionCase *cases, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            // fromUtf8 keeps accented literals such as 'ação' as characters in the statement text.
            const QString sql = QStringLiteral("SELECT %1 R FROM DUAL").arg(QString::fromUtf8(cases[i].expression));
            QString got;
            try {
                const QStringList lines = db.lines(sql);
                // A row count in angle brackets cannot match any expected value, so a statement
                // giving no rows or several fails visibly.
                got = lines.size() == 1 ? lines[0] : QStringLiteral("<%1 rows>").arg(lines.size());
            } catch (const platform::db::DbError &e) {
                got = e.message();
            }
            EXPECT_EQ(got, QString::fromUtf8(cases[i].result)) << cases[i].expression;
        }
    }

    TestDb db;
};

TEST_F(OracleFunctions, TextFunctions)
{
    // Besides the commented rules: a fractional position is truncated (1.9 reads as 1), a start
    // past either end or a length of 0 gives NULL, INSTR with a negative start searches back from
    // the end, and REPLACE with a NULL search text returns the text unchanged.
    const FunctionCase cases[] = {
        { "SUBSTR('abcdef', 0, 3)", "abc" }, // position 0 counts as 1
        { "SUBSTR('abcdef', 1, 3)", "abc" },
        { "SUBSTR('abcdef', 3)", "cdef" },
        { "SUBSTR('abcdef', -2)", "ef" },
        { "SUBSTR('abcdef', -3, 2)", "de" },
        { "SUBSTR('abc', 5)", "NULL" },
        { "SUBSTR('abc', -5)", "NULL" },
        { "SUBSTR('abc', 2, 0)", "NULL" },
        { "SUBSTR('abc', 1.9, 1)", "a" },
        { "SUBSTR('ação', 2, 2)", "çã" }, // characters, not bytes
        { "SUBSTR(12345, 2, 2)", "23" },
        { "SUBSTR(NULL, 1)", "NULL" },
        { "UPPER('ação é')", "AÇÃO É" }, // full Unicode case mapping
        { "LOWER('ÉDIPO ÇA')", "édipo ça" },
        { "INITCAP('são paulo-centro')", "São Paulo-Centro" },
        { "TRIM('  a b  ')", "a b" },
        { "TRIM('   ')", "NULL" }, // empty text is NULL
        { "TRIM(LEADING '0' FROM '0070')", "70" },
        { "TRIM(TRAILING FROM 'a  ')", "a" },
        { "TRIM(BOTH 'x' FROM 'xxaxx')", "a" },
        { "TRIM('x' FROM 'xax')", "a" },
        { "LTRIM('xyxay', 'xy')", "ay" },
        { "RTRIM('ab  ')", "ab" },
        { "LENGTH('ação')", "4" },
        { "LENGTH('')", "NULL" },
        { "INSTR('abcabc', 'c', 1, 2)", "6" },
        { "INSTR('abcabc', 'c', -1)", "6" },
        { "INSTR('abcabc', 'x')", "0" },
        { "LPAD('7', 3, '0')", "007" },
        { "LPAD('abcd', 2)", "ab" },
        { "RPAD('ab', 4, 'xy')", "abxy" },
        { "REPLACE('a-b-c', '-')", "abc" },
        { "REPLACE('a-b', '-', '+')", "a+b" },
        { "REPLACE('ab', NULL, 'x')", "ab" },
        { "TRANSLATE('a-b_c', '-_', ' ')", "a bc" },
        { "CONCAT('a', NULL)", "a" },
        { "CHR(65) || ASCII('a')", "A97" },
        { "'' || ''", "NULL" },
        { "'a' || NULL || 'b'", "ab" }, // || takes NULL as empty text
        { "'( ' || 7 || ' )'", "( 7 )" },
        { "'x' || 5.5", "x5.5" },
        { "'x' || 0.5", "x.5" },
        { "'' ", "NULL" },
        { "NVL('', 'vazio')", "vazio" },
        { "NVL(NULL, 0) + 1", "1" },
        { "NVL2(1, 'a', 'b') || NVL2(NULL, 'a', 'b')", "ab" },
        { "COALESCE(NULL, NULL, 'c')", "c" },
        { "NULLIF(1, 1)", "NULL" },
    };
    check(cases, std::size(cases));
}

TEST_F(OracleFunctions, DecodeAndCase)
{
    // DECODE lets a NULL match a NULL, unlike =, and 5.0 equals 5 as numbers. The nested DECODEs
    // fall back to '', which is NULL, when nothing matches.
    const FunctionCase cases[] = {
        { "DECODE(NULL, NULL, 'match', 'no')", "match" }, // a NULL matches a NULL
        { "DECODE(2, 1, 'a', 2, 'b')", "b" },
        { "DECODE(3, 1, 'a', 2, 'b')", "NULL" },
        { "DECODE(3, 1, 'a', 'z')", "z" },
        { "DECODE('5', 5, 'num', 'no')", "num" }, // compared as the first search value's type
        { "DECODE(5, '5', 'txt', 'no')", "txt" },
        { "DECODE(5, 'A', 'x', 'y')", "y" },
        { "DECODE(5.0, 5, 'same')", "same" },
        { "DECODE(1, 1, 'one', 1/0)", "one" }, // results are evaluated lazily
        { "DECODE('F', 'F', 'FÊMEA', DECODE('F', 'M', 'MACHO', ''))", "FÊMEA" },
        { "DECODE('X', 'F', 'FÊMEA', DECODE('X', 'M', 'MACHO', ''))", "NULL" },
        { "CASE WHEN 1 = 1 THEN 'y' ELSE 'n' END", "y" },
        { "CASE 2 WHEN 1 THEN 'a' WHEN 2 THEN 'b' END", "b" },
        { "CASE WHEN NOT (NULL IS NULL) THEN 1 ELSE 0 END", "0" },
    };
    check(cases, std::size(cases));
}

TEST_F(OracleFunctions, NumbersAndConversions)
{
    // Worked sums: ABS(-4) + SIGN(-2) + CEIL(1.2) + FLOOR(1.8) = 4 - 1 + 2 + 1 = 6, and POWER(2,
    // 10) + SQRT(16) = 1024 + 4 = 1028. MOD keeps the dividend's sign and MOD(x, 0) returns x,
    // results print without trailing zeros (2 * 3.5 gives 7), and under the default NLS G and D
    // print ',' and '.'.
    const FunctionCase cases[] = {
        { "TO_CHAR(5, '00')", " 05" }, { "TO_CHAR(12, '0000')", " 0012" }, { "TO_CHAR(0.5)", ".5" },
        { "TO_CHAR(-0.25)", "-.25" }, { "TO_CHAR(120.50)", "120.5" }, { "TO_CHAR('abc')", "abc" },
        { "TO_CHAR(NULL)", "NULL" }, { "TO_CHAR(1234.5, '9G999D99')", " 1,234.50" }, { "TO_NUMBER('12.5') * 2", "25" },
        { "TO_NUMBER(' -3 ')", "-3" }, { "5 / 2", "2.5" }, // decimal division, not SQLite's integer one
        { "4 / 2", "2" }, { "7 - 10", "-3" }, { "'5' + 1", "6" }, { "2 * 3.5", "7" }, { "-(2 + 3)", "-5" },
        { "1 + 2 * 3", "7" }, { "TRUNC(5.79, 1)", "5.7" }, { "TRUNC(-5.7)", "-5" }, { "TRUNC(1234, -2)", "1200" },
        { "ROUND(2.675, 2)", "2.68" }, { "ROUND(-2.5)", "-3" }, { "ROUND(5.55, 1)", "5.6" }, { "MOD(-7, 3)", "-1" },
        { "MOD(7, 0)", "7" }, { "ABS(-4) + SIGN(-2) + CEIL(1.2) + FLOOR(1.8)", "6" },
        { "POWER(2, 10) + SQRT(16)", "1028" }, { "GREATEST(1, 3, 2)", "3" }, { "LEAST('b', 'a', 'c')", "a" },
        { "GREATEST(1, NULL)", "NULL" },
        { "GREATEST(2, '10')", "10" }, // compared as numbers: the first argument's type
    };
    check(cases, std::size(cases));
}

TEST_F(OracleFunctions, DatesUnderDefaultNls)
{
    // DATE results print as YYYY-MM-DD HH24:MI:SS, but a DATE turned into text by TO_CHAR, || or
    // UPPER uses the default model DD-MON-RR. Date minus date counts days, so 12:00 minus midnight
    // gives 0.5; ADD_MONTHS keeps to the last day of a shorter month, and MONTHS_BETWEEN of two
    // month-ends is a whole 1.
    const FunctionCase cases[] = {
        { "SYSDATE", "2025-12-16 14:05:09" },
        { "TO_CHAR(SYSDATE)", "16-DEC-25" },
        { "TRUNC(SYSDATE)", "2025-12-16 00:00:00" },
        { "TRUNC(SYSDATE, 'MM')", "2025-12-01 00:00:00" },
        { "TRUNC(SYSDATE, 'YYYY')", "2025-01-01 00:00:00" },
        { "TRUNC(SYSDATE, 'HH24')", "2025-12-16 14:00:00" },
        { "ROUND(SYSDATE)", "2025-12-17 00:00:00" },
        { "TO_DATE('16-DEC-25')", "2025-12-16 00:00:00" },
        { "TO_DATE('16/12/2025 10:30', 'DD/MM/YYYY HH24:MI')", "2025-12-16 10:30:00" },
        { "TO_CHAR(TO_DATE('16/12/2025 10:30', 'DD/MM/YYYY HH24:MI'), 'HH24:MI')", "10:30" },
        { "TO_CHAR(DATE '2025-12-16', 'DD/MM/YYYY')", "16/12/2025" },
        { "DATE '2025-12-16' + 1", "2025-12-17 00:00:00" },
        { "1 + DATE '2025-12-16'", "2025-12-17 00:00:00" },
        { "SYSDATE - 0.5", "2025-12-16 02:05:09" },
        { "DATE '2025-12-16' - DATE '2025-12-01'", "15" },
        { "TO_DATE('16/12/2025 12:00', 'DD/MM/YYYY HH24:MI') - DATE '2025-12-16'", "0.5" },
        { "ADD_MONTHS(DATE '2025-01-31', 1)", "2025-02-28 00:00:00" },
        { "ADD_MONTHS(DATE '2024-02-29', 12)", "2025-02-28 00:00:00" },
        { "LAST_DAY(DATE '2024-02-10')", "2024-02-29 00:00:00" },
        { "MONTHS_BETWEEN(DATE '2025-03-31', DATE '2025-02-28')", "1" },
        { "EXTRACT(YEAR FROM DATE '2025-12-16')", "2025" },
        { "EXTRACT(MONTH FROM SYSDATE)", "12" },
        { "'Emitido em ' || DATE '2025-12-16'", "Emitido em 16-DEC-25" },
        { "UPPER(DATE '2025-12-16')", "16-DEC-25" },
        { "USER", "OPERADOR" },
        { "TRIM(USER)", "OPERADOR" },
        { "CAST('12' AS NUMBER) + 1", "13" },
        { "CAST(5 AS VARCHAR2(10)) || 'x'", "5x" },
    };
    check(cases, std::size(cases));
}

TEST_F(OracleFunctions, DatesAndNumbersUnderBrazilianNls)
{
    brazilian();
    // After brazilian() the session's date format and characters apply wherever no model says
    // otherwise, while a literal '.' or ',' written in a model still prints itself.
    const FunctionCase cases[] = {
        { "TO_CHAR(SYSDATE)", "16/12/2025" },
        { "TO_DATE('16/12/2025')", "2025-12-16 00:00:00" },
        { "TO_DATE(SYSDATE)", "2025-12-16 00:00:00" }, // through the text: the time is lost
        { "'x' || 5.5", "x5,5" },
        { "TO_CHAR(0.5)", ",5" },
        { "TO_CHAR(1234.5, '9G999D99')", " 1.234,50" },
        { "TO_CHAR(1234.5, '9,999.99')", " 1,234.50" },
        { "TO_NUMBER('5,5') * 2", "11" },
        { "TO_NUMBER('1.234,5', '9G999D9')", "1234.5" },
        { "'Data: ' || TRUNC(SYSDATE)", "Data: 16/12/2025" },
    };
    check(cases, std::size(cases));
}

// The format elements people write in reports and in phmap sql, under the
// module's session formats. The ISO texts matter most: the stand-in stores
// DATEs in that very form, and a literal must still be read as text.
TEST_F(OracleFunctions, ToDateReadsEveryCommonFormatElement)
{
    brazilian();
    // Explicit models override the session format. 10:11 PM under HH gives 22:11 and 12:05 AM
    // gives 00:05; 350 under DDD in 2026 is 16 December, after 334 days; 36000 under SSSSS is 10 *
    // 3600 seconds, 10:00:00; the quoted "T" matches itself. The last four texts must fail with
    // Oracle's full messages.
    const FunctionCase cases[] = {
        { "TO_DATE('2026-01-01 10:11:12', 'YYYY-MM-DD HH24:MI:SS')", "2026-01-01 10:11:12" },
        { "TO_DATE('2026-01-01 01:11:12', 'YYYY-MM-DD HH24:MI:SS')", "2026-01-01 01:11:12" },
        { "TO_DATE('2026-01-01 23:59:59', 'YYYY-MM-DD HH24:MI:SS')", "2026-01-01 23:59:59" },
        { "TO_DATE('2026-01-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS')", "2026-01-01 00:00:00" },
        { "TO_DATE('2026-12-16', 'YYYY-MM-DD')", "2026-12-16 00:00:00" },
        { "TO_DATE('16/12/2026 10:11:12', 'DD/MM/YYYY HH24:MI:SS')", "2026-12-16 10:11:12" },
        { "TO_DATE('16/12/26', 'DD/MM/RR')", "2026-12-16 00:00:00" },
        { "TO_DATE('16/12/99', 'DD/MM/RR')", "1999-12-16 00:00:00" },
        { "TO_DATE('16-DEC-2026', 'DD-MON-YYYY')", "2026-12-16 00:00:00" },
        { "TO_DATE('16 december 2026', 'DD MONTH YYYY')", "2026-12-16 00:00:00" },
        { "TO_DATE('20261216', 'YYYYMMDD')", "2026-12-16 00:00:00" },
        { "TO_DATE('20261216101112', 'YYYYMMDDHH24MISS')", "2026-12-16 10:11:12" },
        { "TO_DATE('16/12/2026 10:11 PM', 'DD/MM/YYYY HH:MI AM')", "2026-12-16 22:11:00" },
        { "TO_DATE('16/12/2026 12:05 AM', 'DD/MM/YYYY HH12:MI AM')", "2026-12-16 00:05:00" },
        { "TO_DATE('2026-350', 'YYYY-DDD')", "2026-12-16 00:00:00" },
        { "TO_DATE('2026-12-16T10:11:12', 'YYYY-MM-DD\"T\"HH24:MI:SS')", "2026-12-16 10:11:12" },
        { "TO_DATE('16/12/2026 36000', 'DD/MM/YYYY SSSSS')", "2026-12-16 10:00:00" },
        { "TO_CHAR(TO_DATE('2026-01-01 10:11:12', 'YYYY-MM-DD HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')",
            "01/01/2026 10:11:12" },
        { "TO_DATE('2026-01-01 24:00:00', 'YYYY-MM-DD HH24:MI:SS')", "ORA-01850: hour must be between 0 and 23" },
        { "TO_DATE('2026-13-01', 'YYYY-MM-DD')", "ORA-01843: not a valid month" },
        { "TO_DATE('2026-01-01 10:60:00', 'YYYY-MM-DD HH24:MI:SS')", "ORA-01851: minutes must be between 0 and 59" },
        { "TO_DATE('2026-01-01 10:11:12 x', 'YYYY-MM-DD HH24:MI:SS')",
            "ORA-01830: date format picture ends before converting entire input string" },
    };
    check(cases, std::size(cases));
}

TEST_F(OracleFunctions, ErrorsAsOracleRaisesThem)
{
    // Messages are compared whole, code and text. TO_DATE('16/12/2025') fails on the month because
    // the default model wants a month name where the text has 12.
    const FunctionCase cases[] = {
        { "TO_NUMBER('abc')", "ORA-01722: invalid number" },
        { "'abc' + 1", "ORA-01722: invalid number" },
        { "1 / 0", "ORA-01476: divisor is equal to zero" },
        { "TO_DATE('31/02/2025', 'DD/MM/YYYY')", "ORA-01847: day of month must be between 1 and last day of month" },
        { "TO_DATE('16/12/2025')", "ORA-01843: not a valid month" }, // the default format is DD-MON-RR
        { "TO_CHAR(5, 'X9')", "ORA-01481: invalid number format model" },
        { "DATE '2025-12-16' + DATE '2025-12-16'", "ORA-00975: date + date not allowed" },
        { "EXTRACT(HOUR FROM SYSDATE)", "ORA-30076: invalid extract field for extract source" },
        { "TRIM('ab' FROM 'abc')", "ORA-30001: trim set should have only one character" },
        { "CASE WHEN 'a' LIKE 'a' ESCAPE 'xy' THEN 1 END",
            "ORA-01425: escape character must be character string of length 1" },
    };
    check(cases, std::size(cases));
}

} // namespace
