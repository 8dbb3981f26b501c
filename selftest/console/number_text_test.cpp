/*
 * Checks the number texts of the console report: grouping by thousands with two decimals, the
 * benchmark line made from median, deviation and throughput, and seconds to a chosen number of
 * places.
 */
#include "runner/console/number_text.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(NumberText, ThousandsFormat) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},
        {0.25, "0.25"},
        {999.5, "999.50"},
        {1000.5, "1,000.50"},
        {5005.25, "5,005.25"},
        {1234567.891, "1,234,567.89"},
        {1000000000, "1,000,000,000.00"},
        {12345678901234.5, "12345,678,901,234.50"},  // billions is the largest group
        {1999.999, "2,000.00"},  // rounds as a whole, never "1,1000.00"
        {999.999, "1,000.00"},
    };
    for (auto [n, text] : cases) EXPECT_EQ(thousands_text(n), text) << n;
}

TEST(NumberText, BenchmarkText) {
    // The median is right-aligned in a field of 14 characters, and the "= N MB/s" part appears
    // only when the third value is not zero.
    EXPECT_EQ(benchmark_text({1234567.891, 5.25, 0}), "  1,234,567.89 ns/iter (+/- 5.25)");
    EXPECT_EQ(benchmark_text({0.5, 1500, 250}), "          0.50 ns/iter (+/- 1,500.00) = 250 MB/s");
    // A median wider than the field is not cut.
    EXPECT_EQ(benchmark_text({12345678901.0, 0, 0}), "12,345,678,901.00 ns/iter (+/- 0.00)");
}

TEST(NumberText, Seconds) {
    using std::chrono::nanoseconds;
    EXPECT_EQ(seconds_text(nanoseconds(512'345'678), 3), "0.512");
    EXPECT_EQ(seconds_text(nanoseconds(61'999'000'000), 3), "61.999");
    EXPECT_EQ(seconds_text(nanoseconds(0), 2), "0.00");
    // 5.126 s at two places rounds up to 5.13, while 61.999 s at three places keeps every digit.
    EXPECT_EQ(seconds_text(nanoseconds(5'126'000'000), 2), "5.13");
}

}  // namespace
}  // namespace runner
