/*
 * Reduces samples to one figure; the median sorts its own by-value copy, so the caller's order
 * stays as it was.
 */
#include "bench/Statistics.h"

#include <algorithm>
#include <numeric>

namespace benchsupport {

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For 4 values middle is 2, so indexes 1 and 2 are averaged.
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double mean(const std::vector<double> &values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

} // namespace benchsupport
