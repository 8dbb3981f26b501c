/*
 * These checks cover names_hash, which hashes the entries' names in their order, and
 * shuffle_cases, which reorders a vector in place from a seed. The hash of the suite is pinned to
 * a fixed value. The tests then show that reordering or narrowing the selection changes the hash,
 * so the same seed orders a different selection differently. Known orders pin the result for
 * several seeds and sizes, and a 200-case run checks that the shuffle is a repeatable true
 * permutation.
 */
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

// The suite's three cases in registry order.
std::vector<TestEntry> suite_cases() { return {kMessageFile, kPositional, kStdin}; }

// The cases are taken by value, so the caller's vector keeps its order and can be shuffled again.
std::vector<std::string> shuffled_names(std::uint64_t seed, std::vector<TestEntry> cases) {
    runner::shuffle_cases(seed, cases);
    return names_of(cases);
}

TEST(NamesHash, OfTheSuiteInRegistryOrder) {
    // Any change to the hashing rule or to these names changes this value.
    EXPECT_EQ(runner::names_hash(suite_cases()), 0xca45f49bfbba3ab8ULL);
}

// A reversed order and a two-case subset each hash differently from the full suite in registry
// order.
TEST(NamesHash, DependsOnTheOrderAndTheSelection) {
    const std::uint64_t suite = runner::names_hash(suite_cases());
    EXPECT_NE(runner::names_hash(std::vector<TestEntry>{kStdin, kPositional, kMessageFile}), suite);
    EXPECT_NE(runner::names_hash(std::vector<TestEntry>{kMessageFile, kStdin}), suite);
}

// Orders worked out apart from this code, by the written rule.
TEST(ShuffleCases, KnownOrders) {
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
        // Eight cases: every position can move.
        {99,
         {test_entry("case_0"), test_entry("case_1"), test_entry("case_2"), test_entry("case_3"), test_entry("case_4"),
          test_entry("case_5"), test_entry("case_6"), test_entry("case_7")},
         {"case_2", "case_4", "case_1", "case_0", "case_3", "case_5", "case_7", "case_6"}},
        // One case or none: nothing to reorder.
        {7, {kPositional}, {"positional_mangled_body_rejected"}},
        {7, {}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shuffled_names(row.seed, row.cases), row.expected) << "seed " << row.seed;
    }
}

// Shuffling the same 200 names twice with seed 99 gives the same order, and that order is not the
// original one. After sorting, both lists are equal, so no name was lost or duplicated.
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
