// The pH summary's statistics on values worked out by hand.
#include "report/summary/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace report::summary;

namespace {

struct PercentileCase
{
    std::vector<double> sorted;
    double p;
    double expected;
    const char *why;
};

// Each expected value comes from linear interpolation at rank h = (n - 1) * p between neighbouring
// sorted values. For example, 5.5 and 6.1 at p = 0.1 give h = 0.1, so 5.5 + 0.1 * 0.6 = 5.56.
TEST(Percentile, LinearBetweenOrderStatistics)
{
    const PercentileCase cases[] = {
        { { 5.7 }, 0.1, 5.7, "one value is every quantile" },
        { { 5.7 }, 0.9, 5.7, "one value is every quantile" },
        { { 5.5, 6.1 }, 0.5, 5.8, "two values: the median halfway" },
        { { 5.5, 6.1 }, 0.1, 5.56, "h = 0.1: a tenth of the way" },
        { { 5.5, 6.1 }, 0.9, 6.04, "h = 0.9" },
        { { 5.4, 5.5, 5.6, 5.8, 6.3 }, 0.5, 5.6, "odd count: the middle value" },
        // h = 4 * 0.1 = 0.4: 5.4 + 0.4 * 0.1
        { { 5.4, 5.5, 5.6, 5.8, 6.3 }, 0.1, 5.44, "between the first two" },
        // h = 4 * 0.9 = 3.6: 5.8 + 0.6 * 0.5
        { { 5.4, 5.5, 5.6, 5.8, 6.3 }, 0.9, 6.1, "between the last two" },
        { { 5.4, 5.5, 5.6, 5.8 }, 0.5, 5.55, "even count: mean of the middle two" },
        { { 5.4, 5.5, 5.6, 5.8 }, 0.0, 5.4, "p = 0 is the minimum" },
        { { 5.4, 5.5, 5.6, 5.8 }, 1.0, 5.8, "p = 1 is the maximum" },
    };
    // The 1e-12 tolerance absorbs binary rounding in products such as 0.1 * 0.6, which an exact
    // comparison would trip over.
    for (const PercentileCase &c : cases)
        EXPECT_NEAR(percentile(c.sorted, c.p), c.expected, 1e-12) << c.why;
    // An empty input yields NaN, not zero or an exception.
    EXPECT_TRUE(std::isnan(percentile({}, 0.5)));
}

// A count of non-conforming halves out of a total, with the interval bounds expected for it.
struct WilsonCase
{
    int64_t count, total;
    double low, high;
};

TEST(Wilson, NinetyFivePercentScoreInterval)
{
    // Worked out with z = 1.959964: centre (p + z^2/2n) / (1 + z^2/n),
    // half-width z / (1 + z^2/n) * sqrt(p(1-p)/n + z^2/4n^2).
    const WilsonCase cases[] = {
        { 0, 10, 0.0, 0.277533 },
        { 10, 10, 0.722467, 1.0 },
        { 3, 10, 0.107791, 0.603222 },
        { 30, 300, 0.070948, 0.139166 },
        { 0, 1, 0.0, 0.793451 },
    };
    // Besides the bounds, each case checks that the count and total come back unchanged and that
    // share is the plain count/total ratio, independent of the interval.
    for (const WilsonCase &c : cases) {
        const Proportion p = wilson(c.count, c.total);
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(p.total, c.total);
        EXPECT_DOUBLE_EQ(p.share, double(c.count) / double(c.total));
        EXPECT_NEAR(p.low, c.low, 1e-6) << c.count << "/" << c.total;
        EXPECT_NEAR(p.high, c.high, 1e-6) << c.count << "/" << c.total;
    }
    // The bounds at the ends are exact, not merely close.
    EXPECT_EQ(wilson(0, 7).low, 0.0);
    EXPECT_EQ(wilson(7, 7).high, 1.0);

    // A total of zero gives NaN for the share and both bounds, not a division error.
    const Proportion none = wilson(0, 0);
    EXPECT_TRUE(std::isnan(none.share));
    EXPECT_TRUE(std::isnan(none.low));
    EXPECT_TRUE(std::isnan(none.high));
}

// The limits are centre ± 3 * sqrt(centre * (1 - centre) / n), clamped into [0, 1]. A centre of 0
// collapses both limits to 0.
TEST(PChart, LimitsFollowEachDaysCount)
{
    struct Case
    {
        double centre;
        int64_t n;
        double lower, upper;
        const char *why;
    } const cases[] = {
        // 3 * sqrt(0.1 * 0.9 / 100) = 0.09
        { 0.1, 100, 0.01, 0.19, "n = 100" },
        // 3 * sqrt(0.1 * 0.9 / 900) = 0.03: nine times the halves, a third of the width
        { 0.1, 900, 0.07, 0.13, "n = 900" },
        // 3 * sqrt(0.1 * 0.9 / 4) = 0.45: the lower limit clamps to 0
        { 0.1, 4, 0.0, 0.55, "small n clamps below" },
        // 3 * sqrt(0.9 * 0.1 / 4) = 0.45: the upper limit clamps to 1
        { 0.9, 4, 0.45, 1.0, "small n clamps above" },
        { 0.0, 50, 0.0, 0.0, "no non-conforming halves in the range" },
    };
    for (const auto &c : cases) {
        const ControlLimits l = pChartLimits(c.centre, c.n);
        EXPECT_NEAR(l.lower, c.lower, 1e-12) << c.why;
        EXPECT_NEAR(l.upper, c.upper, 1e-12) << c.why;
    }
    // A day with n = 0, or a centre of NoValue, yields NaN limits.
    EXPECT_TRUE(std::isnan(pChartLimits(0.1, 0).lower));
    EXPECT_TRUE(std::isnan(pChartLimits(NoValue, 10).upper));
}

// binIndex counts in tenths of pH: 5.69 gives 56 and 5.999 gives 59. The sum 5.1 + 0.6 lands on a
// double just off 5.7, yet it must still give 57.
TEST(Histogram, BinsAlignedToTenths)
{
    // Values at exact tenths open their own bin, whatever their binary error.
    const struct
    {
        double ph;
        int64_t bin;
    } cases[] = { { 5.7, 57 }, { 5.69, 56 }, { 5.79, 57 }, { 5.8, 58 }, { 6.0, 60 }, { 0.3, 3 }, { 5.999, 59 },
        { 5.1 + 0.6, 57 } };
    for (const auto &c : cases)
        EXPECT_EQ(binIndex(c.ph), c.bin) << c.ph;

    // The first bin starts at the tenth at or below the lower bound (5.53 gives 5.5). The bins run
    // through the tenth holding the upper bound, each one a tenth wide and touching the next.
    const std::vector<HistogramBin> bins = emptyBins(5.53, 6.0);
    ASSERT_EQ(bins.size(), 6u); // 5.5, 5.6, 5.7, 5.8, 5.9, 6.0
    EXPECT_EQ(bins.front().from, 5.5);
    EXPECT_EQ(bins.front().to, 5.6);
    EXPECT_EQ(bins.back().from, 6.0);
    EXPECT_EQ(bins.back().to, 6.1);
    for (size_t i = 1; i < bins.size(); ++i)
        EXPECT_EQ(bins[i].from, bins[i - 1].to);

    // Equal bounds give one bin; reversed bounds give none.
    EXPECT_EQ(emptyBins(5.7, 5.7).size(), 1u);
    EXPECT_TRUE(emptyBins(6.0, 5.0).empty());
}

} // namespace
