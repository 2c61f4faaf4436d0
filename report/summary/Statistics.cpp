// The pH summary's statistics (see Statistics.h).
#include "report/summary/Statistics.h"

#include <algorithm>
#include <cmath>

namespace report::summary {

double percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty() || std::isnan(p))
        return NoValue;
    p = std::clamp(p, 0.0, 1.0);
    const double h = double(sorted.size() - 1) * p;
    const size_t below = size_t(std::floor(h));
    if (below + 1 >= sorted.size())
        return sorted.back();
    const double fraction = h - double(below);
    return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

Proportion wilson(int64_t count, int64_t total)
{
    Proportion out;
    out.count = count;
    out.total = total;
    if (total <= 0)
        return out;
    const double n = double(total);
    const double p = double(count) / n;
    const double z2 = kZ95 * kZ95;
    const double denominator = 1.0 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / denominator;
    const double half = kZ95 / denominator * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n));
    out.share = p;
    // At 0 and n the formula gives the bound exactly in real numbers; rounding
    // must not leave 1e-17 or 0.99999999.
    out.low = count <= 0 ? 0.0 : std::clamp(centre - half, 0.0, 1.0);
    out.high = count >= total ? 1.0 : std::clamp(centre + half, 0.0, 1.0);
    return out;
}

ControlLimits pChartLimits(double centre, int64_t n)
{
    ControlLimits out;
    if (n <= 0 || std::isnan(centre))
        return out;
    const double sigma = std::sqrt(centre * (1.0 - centre) / double(n));
    out.lower = std::clamp(centre - 3.0 * sigma, 0.0, 1.0);
    out.upper = std::clamp(centre + 3.0 * sigma, 0.0, 1.0);
    return out;
}

int64_t binIndex(double ph)
{
    // Readings carry two decimals; 1e-9 is far below them and far above the
    // binary error of a value near 14.
    return int64_t(std::floor((ph + 1e-9) / kBinWidth));
}

std::vector<HistogramBin> emptyBins(double low, double high)
{
    std::vector<HistogramBin> bins;
    if (std::isnan(low) || std::isnan(high) || low > high)
        return bins;
    const int64_t first = binIndex(low), last = binIndex(high);
    bins.reserve(size_t(last - first + 1));
    for (int64_t k = first; k <= last; ++k) {
        HistogramBin bin;
        bin.from = double(k) / 10.0;
        bin.to = double(k + 1) / 10.0;
        bins.push_back(bin);
    }
    return bins;
}

} // namespace report::summary
