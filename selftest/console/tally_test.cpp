/*
 * Checks that RunTally::record counts each completed case under its outcome. Passes, plain and
 * message failures, ignores and time-limit failures are also kept in a list with their output.
 */
#include "runner/console/tally.hpp"

#include <gtest/gtest.h>

#include "selftest/console/console_fixtures.hpp"

namespace runner::testing {
namespace {

TEST(RunTally, EachOutcomeHasItsCounterAndList) {
    RunTally tally;
    tally.record(completed(kStdin, Passed{}, "a"));
    tally.record(completed(kStdin, Failed{}, "b"));
    tally.record(completed(kPositional, FailedWithMessage{"exit 0"}, "c\n"));
    tally.record(completed(kStdin, Ignored{}));
    tally.record(completed(bench_entry("b"), BenchmarkResult{1, 0, 0}, "d"));
    tally.record(completed(kMessageFile, TimeLimitExceeded{}, "e"));

    EXPECT_EQ(tally.passed, 1u);
    // Three failures are counted: Failed, FailedWithMessage and TimeLimitExceeded. Only the first
    // two go into failures; the time-limit case goes to time_failures instead.
    EXPECT_EQ(tally.failed, 3u);
    EXPECT_EQ(tally.ignored, 1u);
    // The benchmark counts as measured, not as passed, so successes still holds only "a".
    EXPECT_EQ(tally.measured, 1u);
    ASSERT_EQ(tally.successes.size(), 1u);
    EXPECT_EQ(tally.successes[0].output, "a");
    ASSERT_EQ(tally.failures.size(), 2u);
    EXPECT_EQ(tally.failures[0].output, "b");
    // The output "c\n" already ends in a newline, so the message follows it as "note: exit 0" with
    // nothing inserted.
    EXPECT_EQ(tally.failures[1].output, "c\nnote: exit 0");  // appended directly
    EXPECT_EQ(tally.failures[1].entry.name, kPositional.name);
    ASSERT_EQ(tally.ignores.size(), 1u);
    ASSERT_EQ(tally.time_failures.size(), 1u);
    EXPECT_EQ(tally.time_failures[0].output, "e");
}

}  // namespace
}  // namespace runner::testing
