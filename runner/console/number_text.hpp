// Numbers as the console reports and the log file print them.
#pragma once

#include <chrono>
#include <string>

#include "runner/outcome.hpp"

namespace runner {

// A non-negative number with groups of three digits and 2 decimals:
// 0.25 -> "0.25", 1000.5 -> "1,000.50", 1234567.891 -> "1,234,567.89".
std::string thousands_text(double n);

// "     1,234.50 ns/iter (+/- 12.00)" and " = 40 MB/s" when a throughput was
// measured: the median is right-aligned in 14 characters.
std::string benchmark_text(const BenchmarkResult& result);

// A duration in seconds with a fixed number of decimals ("0.512").
std::string seconds_text(std::chrono::nanoseconds elapsed, int decimals);

}  // namespace runner
