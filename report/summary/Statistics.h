// The figures behind the pH summary's charts, apart from the database: order
// statistics of the readings, shares with their confidence interval, the
// p-chart's limits and the histogram's bins.
#pragma once

#include "report/summary/SummaryData.h"

#include <cstdint>
#include <vector>

namespace report::summary {

// The z value of a two-sided 95 % interval.
constexpr double kZ95 = 1.959964;
// Width of a histogram bin, in pH.
constexpr double kBinWidth = 0.1;

// The p-th quantile (0 <= p <= 1) of values sorted ascending, by linear
// interpolation between order statistics (Hyndman and Fan's type 7, the
// default of R and of spreadsheets' PERCENTILE): with n values the quantile
// sits at rank h = (n - 1) p, between the values of ranks floor(h) and
// floor(h) + 1. One value is every quantile; no values give NoValue.
double percentile(const std::vector<double> &sorted, double p);

// The share count/total with its 95 % Wilson score interval; share and bounds
// are NoValue when the total is 0. The bounds stay inside [0, 1]: 0 out of n
// has the lower bound 0, n out of n the upper bound 1.
Proportion wilson(int64_t count, int64_t total);

// 3-sigma limits of a p-chart around the centre p for a sample of n:
// p +- 3 sqrt(p (1 - p) / n), clamped to [0, 1]. NoValue for n = 0 or a
// centre that is NoValue.
struct ControlLimits
{
    double lower = NoValue;
    double upper = NoValue;
};
ControlLimits pChartLimits(double centre, int64_t n);

// The bin of a pH value: floor(pH / 0.1), with a small allowance so that a
// value stored as 5.7 (5.69999... in binary) falls in the bin starting at 5.7.
int64_t binIndex(double ph);

// Bins of 0.1 pH from the bin of `low` to that of `high`, empty, with their
// edges at exact multiples of 0.1 (k / 10, not k * 0.1). None when low > high.
std::vector<HistogramBin> emptyBins(double low, double high);

} // namespace report::summary
