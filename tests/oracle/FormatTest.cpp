// Oracle's number and date conversions: TO_CHAR with and without a format
// model, TO_NUMBER and TO_DATE, with the session's NLS characters.
#include "TestDb.h"
#include "platform/db/Error.h"
#include "platform/oracle/Format_p.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

using namespace platform::oracle::detail;

namespace {

Number I(int64_t v)
{
    return Number::fromInt(v);
}
Number D(double v)
{
    return Number::fromDouble(v);
}

// Runs f and returns the message of the DbError it throws, or a null QString when it throws
// nothing. startsWith on that null string is false, so a call that unexpectedly succeeds fails
// every check built on this helper; exceptions of other types are not caught here.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::db::DbError &e) {
        return e.message();
    }
    return {};
}

TEST(NumberText, AsOracleWritesIt)
{
    // Each case gives a value, the decimal character to print it with and the exact text. Negative
    // zero prints as a plain 0, 1e-5 is written out in full while 1.5e50 switches to E notation,
    // and 120.50 loses its trailing zero.
    struct
    {
        Number n;
        char decimal;
        const char *text;
    } cases[] = {
        { I(0), '.', "0" },
        { D(0.0), '.', "0" },
        { D(-0.0), '.', "0" },
        { D(0.5), '.', ".5" }, // no leading zero
        { D(-0.5), '.', "-.5" },
        { D(5.7), '.', "5.7" },
        { D(5.7), ',', "5,7" }, // the session's decimal character
        { D(0.1 + 0.2), '.', ".3" }, // the decimal value, not the binary one
        { D(1e20), '.', "100000000000000000000" },
        { D(1e-5), '.', ".00001" },
        { I(-7), '.', "-7" },
        { I(INT64_MIN), '.', "-9223372036854775808" },
        { D(120.50), '.', "120.5" },
        { D(1.5e50), '.', "1.5E+50" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.n, QLatin1Char(c.decimal)), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumberFormat, ModelElements)
{
    // The third argument of formatNumber is the decimal character and the fourth the group
    // character, so D prints ',' and G prints '.', while a literal '.' or ',' in the model prints
    // itself. Without FM one leading position is kept for the sign, so 5 under "00" is three
    // characters wide; FM drops that blank and the trailing zeros.
    struct
    {
        Number n;
        const char *format;
        const char *text;
    } cases[] = {
        { I(5), "00", " 05" }, // a blank where the sign goes
        { I(12), "0000", " 0012" },
        { I(-5), "00", "-05" },
        { I(123), "00", "###" }, // too wide: the format's width plus the sign, in #
        { D(5.5), "00", " 06" }, // rounded half away from zero
        { D(-5.5), "00", "-06" },
        { I(-5), "9999", "   -5" }, // the sign floats next to the digits
        { I(0), "99", "  0" },
        { D(0.5), "9.99", "  .50" },
        { D(0.5), "0.99", " 0.50" },
        { D(2.675), "9.99", " 2.68" }, // decimal rounding of 2.675
        { D(1234.5), "9G999D99", " 1.234,50" },
        { D(1234.5), "FM9G999D99", "1.234,5" },
        { I(5), "FM9.99", "5." },
        { I(5), "FM00", "05" },
        { I(-5), "S99", " -5" },
        { I(5), "S99", " +5" },
        { I(5), "99MI", " 5 " }, // MI takes the place of the leading sign
        { I(-5), "99MI", " 5-" },
        { I(-5), "99PR", " <5>" },
        { I(5), "99PR", "  5 " },
        { I(5), "$99", "  $5" },
        { I(1234567), "9,999,999", " 1,234,567" },
        { I(1234), "9,999,999", "     1,234" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(c.n, QString::fromLatin1(c.format), QLatin1Char(','), QLatin1Char('.')),
            QString::fromLatin1(c.text))
            << c.format;
}

TEST(NumberFormat, RejectsUnknownModels)
{
    // Every model here must raise ORA-01481: an unknown element, a second decimal point or second
    // D, a group separator before any digit, and FM with no digits after it.
    for (const char *format : { "X9", "99X", "9.9.9", ",99", "FM", "9D9D" }) {
        EXPECT_TRUE(errorOf([&] {
            formatNumber(I(5), QString::fromLatin1(format), QLatin1Char('.'), QLatin1Char(','));
        }).startsWith(QStringLiteral("ORA-01481")))
            << format;
    }
}

TEST(ParseNumber, ImplicitConversion)
{
    // Without a model only a sign, digits, the decimal character and an exponent are read, with
    // surrounding blanks ignored; integral results such as "1e3" are read from i and fractional
    // ones from d. The bad texts use ',' as decimal, so "5.5" and "1.000,5" fail like letters or
    // blank text.
    EXPECT_EQ(parseNumber(u" 12 ", QLatin1Char('.')).i, 12);
    EXPECT_TRUE(parseNumber(u" 12 ", QLatin1Char('.')).isInteger);
    EXPECT_DOUBLE_EQ(parseNumber(u"-5,5", QLatin1Char(',')).d, -5.5);
    EXPECT_DOUBLE_EQ(parseNumber(u".5", QLatin1Char('.')).d, 0.5);
    EXPECT_EQ(parseNumber(u"1e3", QLatin1Char('.')).i, 1000);
    EXPECT_EQ(parseNumber(u"+7.0", QLatin1Char('.')).i, 7);
    for (const char16_t *bad : { u"abc", u"", u"  ", u"5.5", u"1.000,5", u"1e", u"--1", u"5 5" }) {
        EXPECT_TRUE(
            errorOf([&] { parseNumber(QStringView(bad), QLatin1Char(',')); }).startsWith(QStringLiteral("ORA-01722")))
            << QString::fromUtf16(bad).toStdString();
    }
    // With a model the arguments run as in formatNumber, decimal character then group character;
    // PR reads angle brackets as a minus sign, and $ and ',' are matched literally.
    EXPECT_DOUBLE_EQ(parseNumber(u"1.234,5", QStringLiteral("9G999D9"), QLatin1Char(','), QLatin1Char('.')).d, 1234.5);
    EXPECT_EQ(parseNumber(u"<5>", QStringLiteral("9PR"), QLatin1Char('.'), QLatin1Char(',')).i, -5);
    EXPECT_EQ(parseNumber(u"$1,200", QStringLiteral("$9,999"), QLatin1Char('.'), QLatin1Char(',')).i, 1200);
}

// The time of day is kept as seconds since midnight, so 14:05:09 becomes 14 * 3600 + 5 * 60 + 9 =
// 50709, the value the SSSSS case expects.
OraDate at(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0)
{
    return OraDate { QDate(y, m, d), hh * 3600 + mi * 60 + ss };
}

TEST(DateFormat, Elements)
{
    const OraDate d = at(2025, 12, 16, 14, 5, 9); // a Tuesday
    // DDD counts the day of the year: the 334 days of January to November plus 16 give 350. D
    // gives 3 for this Tuesday, and names come out upper, capitalised or lower as the element is
    // written.
    struct
    {
        const char *format;
        const char *text;
    } cases[] = {
        { "DD/MM/YYYY", "16/12/2025" },
        { "DD-MON-RR", "16-DEC-25" },
        { "Mon", "Dec" },
        { "mon", "dec" },
        { "Month", "December " }, // padded to the longest name
        { "fmMonth", "December" },
        { "HH24:MI:SS", "14:05:09" },
        { "HH:MI AM", "02:05 PM" },
        { "hh12 a.m.", "02 p.m." },
        { "DY fmDAY D", "TUE TUESDAY 3" },
        { "DAY|", "TUESDAY  |" },
        { "YYYY\"-Q\"Q", "2025-Q4" },
        { "DDD J", "350 2461026" },
        { "fmDD/MM/YYYY", "16/12/2025" },
        { "YY Y YYY CC", "25 5 025 21" },
        { "SSSSS", "50709" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDate(d, QString::fromLatin1(c.format)), QString::fromUtf8(c.text)) << c.format;
    // fm also drops the leading zeros of numeric fields, so 5 January prints as 5/1.
    EXPECT_EQ(formatDate(at(2025, 1, 5), QStringLiteral("fmDD/MM")), QStringLiteral("5/1"));
    // An element the formatter does not know, such as XX, raises ORA-01821.
    EXPECT_TRUE(errorOf([&] { formatDate(d, QStringLiteral("DD/XX")); }).startsWith(QStringLiteral("ORA-01821")));
}

TEST(DateParse, AsToDate)
{
    // today fills the fields the text leaves out: month and year come from it and a missing day
    // becomes 1, so "YYYY" alone gives 2024-12-01. RR picks the century nearest today's year: 25
    // gives 2025, 99 gives 1999.
    const QDate today(2025, 12, 16);
    struct
    {
        const char *text;
        const char *format;
        OraDate expected;
    } cases[] = {
        { "16/12/2025", "DD/MM/YYYY", at(2025, 12, 16) },
        { "1/2/2025", "DD/MM/YYYY", at(2025, 2, 1) },
        { " 16-12-2025 ", "DD/MM/YYYY", at(2025, 12, 16) }, // any punctuation matches
        { "16-DEC-25", "DD-MON-RR", at(2025, 12, 16) },
        { "16-dec-99", "DD-MON-RR", at(1999, 12, 16) }, // RR: the nearest century
        { "16-December-2025", "DD-MONTH-YYYY", at(2025, 12, 16) },
        { "16/12/25", "DD/MM/YY", at(2025, 12, 16) },
        { "16/12/0025", "DD/MM/YYYY", at(25, 12, 16) },
        { "16/12/2025 10:30:15", "DD/MM/YYYY HH24:MI:SS", at(2025, 12, 16, 10, 30, 15) },
        { "16/12/2025", "DD/MM/YYYY HH24:MI:SS", at(2025, 12, 16) }, // the text may end early
        { "02:05 PM", "HH:MI AM", at(2025, 12, 1, 14, 5) }, // missing date: this month, day 1
        { "12:00 AM", "HH:MI AM", at(2025, 12, 1, 0, 0) },
        { "2024", "YYYY", at(2024, 12, 1) },
        { "29/02/2024", "DD/MM/YYYY", at(2024, 2, 29) },
        { "2461026", "J", at(2025, 12, 16) },
    };
    for (const auto &c : cases) {
        const OraDate d = parseDate(QString::fromLatin1(c.text), QString::fromLatin1(c.format), today);
        EXPECT_EQ(d.date, c.expected.date) << c.text;
        EXPECT_EQ(d.seconds, c.expected.seconds) << c.text;
    }
}

TEST(DateParse, ErrorsAsOracle)
{
    // Only the code prefix is checked. 29/02 fails because 2025 is not a leap year, 13 under the
    // 12-hour HH gives ORA-01849, year 0000 gives ORA-01841, and Q, which formatDate writes,
    // cannot be read back.
    const QDate today(2025, 12, 16);
    struct
    {
        const char *text;
        const char *format;
        const char *code;
    } cases[] = {
        { "31/02/2025", "DD/MM/YYYY", "ORA-01847" },
        { "29/02/2025", "DD/MM/YYYY", "ORA-01847" },
        { "16/13/2025", "DD/MM/YYYY", "ORA-01843" },
        { "16-XYZ-25", "DD-MON-RR", "ORA-01843" },
        { "16/12/2025 10:00", "DD/MM/YYYY", "ORA-01830" },
        { "ab/12/2025", "DD/MM/YYYY", "ORA-01858" },
        { "16/12/2025 25:00", "DD/MM/YYYY HH24:MI", "ORA-01850" },
        { "16/12/2025 10:60", "DD/MM/YYYY HH24:MI", "ORA-01851" },
        { "13:00", "HH:MI", "ORA-01849" },
        { "16/12/0000", "DD/MM/YYYY", "ORA-01841" },
        { "4", "Q", "ORA-01820" },
    };
    for (const auto &c : cases) {
        const QString e
            = errorOf([&] { parseDate(QString::fromLatin1(c.text), QString::fromLatin1(c.format), today); });
        EXPECT_TRUE(e.startsWith(QLatin1String(c.code))) << c.text << " -> " << e.toStdString();
    }
}

TEST(StoredDate, OnlyTheExactStorageForm)
{
    // parseStoredDate takes the text and its length and accepts only the 19-character YYYY-MM-DD
    // HH24:MI:SS form, which storedDateText writes back unchanged; a missing part, an out-of-range
    // field, a T separator or letters make it return false.
    OraDate d;
    const char *good = "2025-12-16 14:05:09";
    ASSERT_TRUE(parseStoredDate(good, 19, d));
    EXPECT_EQ(storedDateText(d), QLatin1String(good));
    for (const char *bad : { "2025-12-16", "2025-12-16 14:05", "2025-13-16 14:05:09", "2025-02-30 00:00:00",
             "2025-12-16T14:05:09", "2025-12-16 24:00:00", "abcd-ef-gh ij:kl:mn" }) {
        EXPECT_FALSE(parseStoredDate(bad, int(strlen(bad)), d)) << bad;
    }
}

TEST(DecimalDigits, RoundingAndTruncation)
{
    // Decimal rounds decimal digits, so 2.675, whose nearest double lies just below it, still
    // rounds up to 2.68.
    Decimal d = Decimal::of(D(2.675));
    d.round(2);
    EXPECT_DOUBLE_EQ(d.toNumber().toDouble(), 2.68);
    // round goes half away from zero: -2.5 to no places gives -3.
    d = Decimal::of(D(-2.5));
    d.round(0);
    EXPECT_EQ(d.toNumber().i, -3);
    // The carry runs through every digit: 999.96 to one place gives 1000.0, read back as the
    // integer 1000.
    d = Decimal::of(D(999.96));
    d.round(1);
    EXPECT_EQ(d.toNumber().i, 1000);
    // A negative place count rounds left of the point: 1250 to -2 places gives 1300, and truncate
    // below drops digits with no rounding.
    d = Decimal::of(I(1250));
    d.round(-2);
    EXPECT_EQ(d.toNumber().i, 1300);
    d = Decimal::of(D(5.79));
    d.truncate(1);
    EXPECT_DOUBLE_EQ(d.toNumber().toDouble(), 5.7);
    // 0.04 to one place rounds down to 0.0, which isZero reports.
    d = Decimal::of(D(0.04));
    d.round(1);
    EXPECT_TRUE(d.isZero());
}

} // namespace
