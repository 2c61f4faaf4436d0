// Display formats of printed numbers and dates, in the Brazilian number format.
#include "platform/reporting/DisplayFormat.h"

#include "platform/compat/QtCompat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::reporting;

namespace {

// One row of the float table: a display format, the double to render and the text the Brazilian
// locale must give for it.
struct FloatCase
{
    const char *format;
    double value;
    const char *expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(FormatFloatTest, GivesTheUsersNumberFormat)
{
    const FloatCase &c = GetParam();
    // The values streamed after the assertion name the format and the value, so a failing row can
    // be told apart from the other rows of the table.
    EXPECT_EQ(
        formatFloat(QString::fromUtf8(c.format), c.value, DisplayLocale::brazilian()), QString::fromUtf8(c.expected))
        << c.format << " " << c.value;
}

// Covers grouped weights with an explicit negative section, rounding, '#' against '0' digit
// places, a third section for zero, quoted and bare literal text, and the empty format. For
// example, 999.9996 at three decimals rounds to 1000.000, which needs a thousands group and so
// gives "1.000,000".
INSTANTIATE_TEST_SUITE_P(Weights, FormatFloatTest,
    ::testing::Values(FloatCase { "#,0.000;-#,0.000", 1234.5, "1.234,500" },
        FloatCase { "#,0.000;-#,0.000", -1234.5, "-1.234,500" }, FloatCase { "#,0.000;-#,0.000", 0, "0,000" },
        FloatCase { "#,0.000;-#,0.000", 999.9996, "1.000,000" }, // rounding carries into a new group
        FloatCase { "#,0.000;-#,0.000", 1234567.891, "1.234.567,891" },
        FloatCase { "#,0.000;-#,0.000", -0.0004, "0,000" }, // rounds to zero: no sign
        FloatCase { "#,0.000;-#,0.000", 0.0005, "0,001" }, // half away from zero
        FloatCase { "0.00", 3.14159, "3,14" },
        FloatCase { "0.00", 2.675, "2,67" }, // the double is 2.67499999999999982...: below the half
        FloatCase { "0.00", -7, "-7,00" }, // no negative section: leading minus
        FloatCase { "0", 2.5, "3" }, FloatCase { "0", 0.4, "0" },
        FloatCase { "#.##", 0.5, ",5" }, // '#' prints no leading zero
        FloatCase { "#.##", 1.2, "1,2" }, FloatCase { "000", 7, "007" }, FloatCase { "#,##0", 1234567, "1.234.567" },
        FloatCase { "0.00;(0.00);zero", -1.5, "(1,50)" }, FloatCase { "0.00;(0.00);'zero'", 0, "zero" },
        FloatCase { "'R$ '#,0.00", 1500, "R$ 1.500,00" }, FloatCase { "0.0 kg", 12.34, "12,3 kg" },
        FloatCase { "", 0.1, "0,1" }, // empty format: plain text
        FloatCase { "0.00", 1e20, "100000000000000000000,00" }));

// The 15-significant-digit limit is what makes 0.1 + 0.2 (0.30000000000000004 as a double) print
// as 0,3. 2147483648 lies beyond a 32-bit int and still prints as a whole number, while 1e15 and
// 1e-5 switch to exponent form with a capital E. Negative zero loses its sign.
TEST(FormatPlain, ShortestTextWithTheDecimalSeparator)
{
    const DisplayLocale br = DisplayLocale::brazilian();
    EXPECT_EQ(formatPlain(3, br), "3");
    EXPECT_EQ(formatPlain(-2.5, br), "-2,5");
    EXPECT_EQ(formatPlain(0.1 + 0.2, br), "0,3"); // 15 significant digits
    EXPECT_EQ(formatPlain(2147483648.0, br), "2147483648");
    EXPECT_EQ(formatPlain(1e15, br), "1E15");
    EXPECT_EQ(formatPlain(0.00001, br), "1E-5");
    EXPECT_EQ(formatPlain(-0.0, br), "0");
}

// Only the two separators are set on a default DisplayLocale. The same format then gives ',' for
// groups and '.' for decimals.
TEST(FormatFloat, OtherLocales)
{
    DisplayLocale us;
    us.decimalSeparator = QLatin1Char('.');
    us.thousandSeparator = QLatin1Char(',');
    EXPECT_EQ(formatFloat(QStringLiteral("#,0.000;-#,0.000"), -1234.5, us), "-1,234.500");
}

// In these formats "mm" is the month, except right after "hh", where it means minutes. "nn" is
// always minutes and "zzz" pads 30 ms to 030. At 14h, am/pm gives "2 pm". An empty format gives
// the date and the time, and at midnight it gives the date alone.
TEST(FormatDateTime, DesignerFormats)
{
    const DisplayLocale br = DisplayLocale::brazilian();
    const QDateTime t(QDate(2024, 3, 7), QTime(14, 5, 9, 30));
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), t, br), "07/03/2024");
    EXPECT_EQ(formatDateTime(QStringLiteral("d/m/yy"), t, br), "7/3/24");
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:mm:ss"), t, br), "14:05:09"); // mm after hh: minutes
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:nn:ss.zzz"), t, br), "14:05:09.030");
    EXPECT_EQ(formatDateTime(QStringLiteral("h:nn am/pm"), t, br), "2:05 pm");
    EXPECT_EQ(formatDateTime(QStringLiteral("dd 'de' mmmm"), t, br), "07 de março");
    EXPECT_EQ(formatDateTime(QString(), t, br), "07/03/2024 14:05:09");
    EXPECT_EQ(formatDateTime(QString(), QDateTime(QDate(2024, 3, 7), QTime(0, 0)), br), "07/03/2024");
}

// Null values give empty text whatever the format, and this includes a typed null. Integers take a
// numeric format when one is given. A string ignores a numeric format and passes through
// unchanged.
TEST(DisplayText, ByValueType)
{
    const DisplayLocale br = DisplayLocale::brazilian();
    EXPECT_EQ(displayText(QVariant(), QStringLiteral("0.00"), br), "");
    EXPECT_EQ(displayText(platform::compat::nullOf<double>(), QString(), br), ""); // typed null
    EXPECT_EQ(displayText(42, QString(), br), "42");
    EXPECT_EQ(displayText(42, QStringLiteral("0.0"), br), "42,0");
    EXPECT_EQ(displayText(1.5, QString(), br), "1,5");
    EXPECT_EQ(displayText(QDate(2024, 12, 31), QString(), br), "31/12/2024");
    EXPECT_EQ(displayText(QStringLiteral("MACHO"), QStringLiteral("0.00"), br), "MACHO");
}

} // namespace
