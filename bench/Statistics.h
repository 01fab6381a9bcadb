// The summaries the benchmarks print beside Google Benchmark's own counters.
#pragma once

#include <vector>

namespace benchsupport {

// 0 for no values.
double median(std::vector<double> values);
double mean(const std::vector<double> &values);

} // namespace benchsupport
