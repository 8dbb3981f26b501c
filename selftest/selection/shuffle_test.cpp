#include "runner/selection/shuffle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "selftest/selection/registry_fixture.hpp"

namespace {

using namespace selection_fixture;
using runner::TestEntry;

std::vector<TestEntry> suite_cases() { return {kMessageFile, kPositional, kStdin}; }

std::vector<std::string> shuffled_names(std::uint64_t seed, std::vector<TestEntry> cases) {
    runner::shuffle_cases(seed, cases);
    return names_of(cases);
}

TEST(NamesHash, OfTheSuiteInRegistryOrder) {
    EXPECT_EQ(runner::names_hash(suite_cases()), 0xca45f49bfbba3ab8ULL);
}

TEST(NamesHash, DependsOnTheOrderAndTheSelection) {
    const std::uint64_t suite = runner::names_hash(suite_cases());
    EXPECT_NE(runner::names_hash(std::vector<TestEntry>{kStdin, kPositional, kMessageFile}), suite);
    EXPECT_NE(runner::names_hash(std::vector<TestEntry>{kMessageFile, kStdin}), suite);
}

TEST(ShuffleCases, SeedOneDrawsThreeStatesAndSwaps) {
    const std::uint64_t hash = runner::names_hash(suite_cases());
    const std::uint64_t expected_states[] = {0xa32d89cff17b9b23ULL, 0xdf01ab0a37070f8dULL, 0xa3451d30c0be3e35ULL};
    const std::uint64_t expected_swaps[] = {2, 2, 2};  // 0 with 2, 1 with 2, 2 with itself
    std::uint64_t state = 1;
    for (std::uint64_t i = 0; i < 3; ++i) {
        state = runner::next_shuffle_state(state, hash);
        EXPECT_EQ(state, expected_states[i]) << "step " << i;
        EXPECT_EQ(i + state % (3 - i), expected_swaps[i]) << "step " << i;
    }
}

TEST(ShuffleCases, OrdersOfTheSuite) {
    struct Row {
        std::uint64_t seed;
        std::vector<TestEntry> cases;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows{
        {0, suite_cases(), {"message_file_body_accepted", "stdin_body_accepted", "positional_mangled_body_rejected"}},
        {1, suite_cases(), {"stdin_body_accepted", "message_file_body_accepted", "positional_mangled_body_rejected"}},
        {42, suite_cases(), {"stdin_body_accepted", "positional_mangled_body_rejected", "message_file_body_accepted"}},
        // The filter "body_accepted": two cases, another hash.
        {0, {kMessageFile, kStdin}, {"stdin_body_accepted", "message_file_body_accepted"}},
        {1, {kMessageFile, kStdin}, {"message_file_body_accepted", "stdin_body_accepted"}},
        // One case or none: nothing to reorder.
        {7, {kPositional}, {"positional_mangled_body_rejected"}},
        {7, {}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shuffled_names(row.seed, row.cases), row.expected) << "seed " << row.seed;
    }
}

TEST(ShuffleCases, IsAPermutationFixedBySeedAndNames) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("case_" + std::to_string(i));
    std::vector<TestEntry> cases;
    for (const std::string& name : names) cases.push_back(test_entry(name));

    const std::vector<std::string> first = shuffled_names(99, cases);
    EXPECT_EQ(shuffled_names(99, cases), first);
    EXPECT_NE(first, names);
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

}  // namespace
