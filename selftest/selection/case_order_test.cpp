#include "runner/selection/case_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/selection/shuffle.hpp"
#include "selftest/selection/registry_fixture.hpp"

namespace {

using namespace selection_fixture;
using runner::TestEntry;

// Benchmarks mixed among test cases, in registry order.
std::vector<TestEntry> mixed() { return {kBenchAlpha, kMessageFile, kPositional, kStdin, kBenchZeta}; }

TEST(OrderForRun, WithoutSeedKeepsRegistryOrder) {
    EXPECT_EQ(names_of(runner::order_for_run(mixed(), false, std::nullopt)),
              (std::vector<std::string>{"alpha_bench", "message_file_body_accepted", "positional_mangled_body_rejected",
                                        "stdin_body_accepted", "zeta_bench"}));
    EXPECT_EQ(names_of(runner::order_for_run(mixed(), true, std::nullopt)),
              (std::vector<std::string>{"message_file_body_accepted", "positional_mangled_body_rejected",
                                        "stdin_body_accepted", "alpha_bench", "zeta_bench"}));
}

TEST(OrderForRun, WithBenchmarksOnlyTestCasesAreShuffled) {
    // The test cases are exactly the suite's three, so seed 1 gives its
    // known order; the benchmarks follow, unshuffled.
    EXPECT_EQ(names_of(runner::order_for_run(mixed(), true, 1)),
              (std::vector<std::string>{"stdin_body_accepted", "message_file_body_accepted",
                                        "positional_mangled_body_rejected", "alpha_bench", "zeta_bench"}));
}

TEST(OrderForRun, WithoutBenchmarkRunBenchmarksAreShuffledAsTestCases) {
    std::vector<TestEntry> expected = mixed();
    runner::shuffle_cases(42, expected);
    EXPECT_EQ(names_of(runner::order_for_run(mixed(), false, 42)), names_of(expected));
}

TEST(OrderForRun, SuiteOrderForSeedZero) {
    EXPECT_EQ(names_of(runner::order_for_run({kMessageFile, kPositional, kStdin}, false, 0)),
              (std::vector<std::string>{"message_file_body_accepted", "stdin_body_accepted",
                                        "positional_mangled_body_rejected"}));
}

}  // namespace
