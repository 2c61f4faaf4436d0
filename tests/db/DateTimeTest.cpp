// Day numbers since 1899-12-30 both ways, and the DATE text of the embedded
// database: tables of boundary cases.
#include "platform/db/DateTime.h"

#include <QTimeZone>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// One row of the day-number table: a wall-clock date and time and the day number that both
// conversions must agree on, with `why` printed when a check fails.
struct DayCase
{
    const char *why;
    QDate date;
    QTime time;
    // Whole days since 1899-12-30 plus the fraction of the day. The fraction always counts forward
    // from midnight, even below zero: -1.25 is day -1 (1899-12-29) plus 0.25 of a day, which is
    // 06:00.
    double days;
};

// Builds a local-time value, so the cases are compared by their date and time fields as a clock
// shows them.
QDateTime wall(const QDate &d, const QTime &t)
{
    return QDateTime(d, t, Qt::LocalTime);
}

class DayConversion : public testing::TestWithParam<DayCase>
{
};

// Each row is checked in both directions. Date and time are compared separately so a failure shows
// which of the two went wrong.
TEST_P(DayConversion, BothWays)
{
    const DayCase &c = GetParam();
    EXPECT_DOUBLE_EQ(toDays(wall(c.date, c.time)), c.days) << c.why;
    const QDateTime back = fromDays(c.days);
    EXPECT_EQ(back.date(), c.date) << c.why;
    EXPECT_EQ(back.time(), c.time) << c.why;
}

// Worked case: day 0 is 1899-12-30, day 1 is 12-31 and day 2 is 1900-01-01. Then 2 + 31 (January)
// + 28 (February) gives 61 for 1900-03-01, so 1900 has no February 29. Day 2958465 is the last day
// of year 9999.
INSTANTIATE_TEST_SUITE_P(Table, DayConversion,
    testing::Values(DayCase { "the epoch", QDate(1899, 12, 30), QTime(0, 0), 0.0 },
        DayCase { "noon of the epoch", QDate(1899, 12, 30), QTime(12, 0), 0.5 },
        DayCase { "the day after the epoch", QDate(1899, 12, 31), QTime(0, 0), 1.0 },
        DayCase { "first day of 1900", QDate(1900, 1, 1), QTime(0, 0), 2.0 },
        DayCase { "1900-03-01: no phantom 1900-02-29", QDate(1900, 3, 1), QTime(0, 0), 61.0 },
        DayCase { "negative day: the fraction still counts forward", QDate(1899, 12, 29), QTime(6, 0), -1.25 },
        DayCase { "negative whole day", QDate(1899, 12, 28), QTime(0, 0), -2.0 },
        DayCase { "long before the epoch", QDate(1800, 1, 1), QTime(18, 0), -36522.75 },
        DayCase { "a leap day", QDate(2024, 2, 29), QTime(0, 0), 45351.0 },
        DayCase { "a quarter past six", QDate(2023, 3, 15), QTime(6, 15), 45000.0 + 6.25 / 24.0 },
        DayCase { "one millisecond before midnight", QDate(2023, 3, 15), QTime(23, 59, 59, 999),
            45000.0 + 86399999.0 / 86400000.0 },
        DayCase { "the last day of 9999", QDate(9999, 12, 31), QTime(23, 59, 59), 2958465.0 + 86399.0 / 86400.0 }));

TEST(DayConversion, MillisecondsRoundTripExactly)
{
    // Every millisecond of a day and a day before the epoch survive both ways.
    for (const QDate date : { QDate(2023, 3, 15), QDate(1899, 12, 29), QDate(1700, 6, 1) }) {
        // The step of 36964 ms is not a round number, so the roughly 2338 samples per day land on
        // many different millisecond values.
        for (int ms = 0; ms < 86400000; ms += 999 * 37 + 1) {
            const QDateTime dt = wall(date, QTime::fromMSecsSinceStartOfDay(ms));
            // A value that survives `toDays` and then `fromDays` must keep its date and its exact
            // millisecond.
            const QDateTime back = fromDays(toDays(dt));
            ASSERT_EQ(back.date(), date) << ms;
            ASSERT_EQ(back.time().msecsSinceStartOfDay(), ms) << date.toString().toStdString();
        }
    }
}

TEST(DayConversion, RoundsToTheNearestMillisecondAndCarriesIntoTheNextDay)
{
    // A fraction of 0.4 ms rounds down and 0.6 ms rounds up. 86399999.7 ms rounds to 86400000, a
    // full day, so the date moves to the 16th at midnight.
    EXPECT_EQ(fromDays(45000.0 + 0.4 / 86400000.0).time(), QTime(0, 0, 0, 0));
    EXPECT_EQ(fromDays(45000.0 + 0.6 / 86400000.0).time(), QTime(0, 0, 0, 1));
    const QDateTime carried = fromDays(45000.0 + 86399999.7 / 86400000.0);
    EXPECT_EQ(carried.date(), QDate(2023, 3, 16));
    EXPECT_EQ(carried.time(), QTime(0, 0));
}

// -0.25 reads as day 0 plus a forward quarter day, so it is the same instant as 0.25.
TEST(DayConversion, NegativeFractionOfDayZeroIsTheSameInstantAsPositive)
{
    // The encoding has two spellings for times of the epoch day.
    EXPECT_EQ(fromDays(-0.25), fromDays(0.25));
    EXPECT_EQ(fromDays(-0.25).time(), QTime(6, 0));
}

TEST(DayConversion, DatesAndBadValues)
{
    // A `QDate` converts to its midnight, and `dateFromDays` drops the fraction. -1.5 gives day -1
    // (1899-12-29), not -2, because the fraction counts forward.
    EXPECT_DOUBLE_EQ(toDays(QDate(2023, 3, 15)), 45000.0);
    EXPECT_EQ(dateFromDays(45000.99), QDate(2023, 3, 15));
    EXPECT_EQ(dateFromDays(-1.5), QDate(1899, 12, 29));
    // Invalid date-times and dates give 0.0 rather than an error.
    EXPECT_EQ(toDays(QDateTime()), 0.0);
    EXPECT_EQ(toDays(QDate()), 0.0);
    // NaN, infinity and 1e12 (far past day 2958465, the end of 9999) give an invalid `QDateTime`.
    EXPECT_FALSE(fromDays(std::nan("")).isValid());
    EXPECT_FALSE(fromDays(INFINITY).isValid());
    EXPECT_FALSE(fromDays(1e12).isValid());
}

TEST(DayConversion, WallClockInsideADaylightSavingGapIsKept)
{
    // Brazil's summer time began at midnight: 2018-11-04 00:00 never happened
    // in Sao Paulo, yet an Oracle DATE of that day holds exactly that.
    const QByteArray oldTz = qgetenv("TZ");
    // `tzset` makes the C library read `TZ` again, so the local-time conversions that follow use
    // Sao Paulo.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    const QDateTime midnight = fromDays(toDays(QDate(2018, 11, 4)));
    const double days = toDays(midnight);
    // Every call that depends on the zone runs before `TZ` is restored, and every check runs
    // after. A failing `ASSERT` returns early, and this order means it cannot leave the zone
    // changed for later tests.
    const auto parsed = parseDateTimeText(u"2018-11-04 00:00:00");
    // A null value means `TZ` was not set at all, so it is unset again rather than set to an empty
    // value.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    EXPECT_TRUE(midnight.isValid());
    EXPECT_EQ(midnight.date(), QDate(2018, 11, 4));
    EXPECT_EQ(midnight.time(), QTime(0, 0));
    // The skipped midnight must keep the same day number as the plain date, with no shift to
    // 01:00.
    EXPECT_DOUBLE_EQ(days, toDays(QDate(2018, 11, 4)));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->time(), QTime(0, 0));
}

// One parse case. `expected` is read only when `valid` is true.
struct TextCase
{
    const char *text;
    bool valid;
    QDateTime expected;
};

class DateText : public testing::TestWithParam<TextCase>
{
};

TEST_P(DateText, Parses)
{
    const TextCase &c = GetParam();
    const auto parsed = parseDateTimeText(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(parsed->date(), c.expected.date()) << c.text;
        EXPECT_EQ(parsed->time(), c.expected.time()) << c.text;
    }
}

// Digits past milliseconds are cut off, not rounded: ".2509" gives 250 ms. Blanks around the text
// are allowed. A trailing '.' with no digits, a one-digit month, 24:00 and trailing words are all
// refused.
INSTANTIATE_TEST_SUITE_P(Table, DateText,
    testing::Values(TextCase { "2023-03-15 06:15:30", true, wall(QDate(2023, 3, 15), QTime(6, 15, 30)) },
        TextCase { "2023-03-15", true, wall(QDate(2023, 3, 15), QTime(0, 0)) },
        TextCase { "2023-03-15T06:15", true, wall(QDate(2023, 3, 15), QTime(6, 15)) },
        TextCase { "2023-03-15 06:15:30.250", true, wall(QDate(2023, 3, 15), QTime(6, 15, 30, 250)) },
        TextCase { "2023-03-15 06:15:30.2509", true, wall(QDate(2023, 3, 15), QTime(6, 15, 30, 250)) },
        TextCase { " 2023-03-15 ", true, wall(QDate(2023, 3, 15), QTime(0, 0)) },
        TextCase { "2024-02-29", true, wall(QDate(2024, 2, 29), QTime(0, 0)) },
        TextCase { "2023-02-29", false, {} }, // not a leap year
        TextCase { "2023-03-32", false, {} }, TextCase { "2023-13-01", false, {} },
        TextCase { "2023-03-15 12:60:00", false, {} }, TextCase { "2023-03-15 24:00:00", false, {} },
        TextCase { "2023-03-15 06:15:30.", false, {} }, TextCase { "2023-3-15", false, {} },
        TextCase { "15/03/2023", false, {} }, TextCase { "2023-03-15 06:15:30 junk", false, {} },
        TextCase { "", false, {} }));

// Milliseconds are dropped without rounding (04.999 is written as 04). Years below 1000 are padded
// to four digits.
TEST(DateText, FormatsWholeSeconds)
{
    EXPECT_EQ(dateTimeText(wall(QDate(2023, 3, 15), QTime(6, 5, 4, 999))), QStringLiteral("2023-03-15 06:05:04"));
    EXPECT_EQ(dateTimeText(wall(QDate(987, 1, 2), QTime(0, 0))), QStringLiteral("0987-01-02 00:00:00"));
}

} // namespace
