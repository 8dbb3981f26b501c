/*
 * These checks cover order_for_run, which takes the selected entries, whether benchmarks run and
 * an optional seed, and returns the run order. Without a seed the entries keep their given order,
 * except that when benchmarks run, the test cases come first and the benchmarks follow in their
 * own order. With a seed, only the test cases go through the shuffle, and a benchmark joins them
 * only when benchmarks do not run. Since the shuffle depends on the names, each expected order
 * reuses a known order of the same names.
 */
#include "runner/selection/case_order.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "selftest/selection/registry_fixture.hpp"

namespace {

using namespace selection_fixture;
using runner::TestEntry;

// Every expected order below is one of the shuffle's known orders of the
// suite's names: three names in registry order give, for seed 0,
// message_file, stdin, positional; for seed 1, stdin, message_file,
// positional; for seed 42, stdin, positional, message_file. The two
// accepting names give, for seed 0, stdin, message_file.
TEST(OrderForRun, TestCasesAreShuffledAndBenchmarksKeptApartOnlyWhenBenchmarksRun) {
    // A benchmark with kPositional's name. When benchmarks are not run, it is shuffled as that
    // name, so seed 42 reproduces the three-name order. When they run, only the two accepting
    // names are shuffled, giving the seed 0 order, and the benchmark follows them.
    const TestEntry positional_bench = bench_entry(kPositional.name);
    struct Row {
        const char* what;
        std::vector<TestEntry> selected;
        bool run_benchmarks;
        std::optional<std::uint64_t> seed;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows{
        {"no seed: registry order", {kBenchAlpha, kMessageFile, kPositional, kStdin, kBenchZeta}, false, std::nullopt,
         {"alpha_bench", "message_file_body_accepted", "positional_mangled_body_rejected", "stdin_body_accepted",
          "zeta_bench"}},
        {"no seed, benchmarks run: they follow the test cases",
         {kBenchAlpha, kMessageFile, kPositional, kStdin, kBenchZeta}, true, std::nullopt,
         {"message_file_body_accepted", "positional_mangled_body_rejected", "stdin_body_accepted", "alpha_bench",
          "zeta_bench"}},
        {"benchmarks run: only the test cases are shuffled",
         {kBenchAlpha, kMessageFile, kPositional, kStdin, kBenchZeta}, true, 1,
         {"stdin_body_accepted", "message_file_body_accepted", "positional_mangled_body_rejected", "alpha_bench",
          "zeta_bench"}},
        {"benchmarks run: the benchmark leaves the shuffle", {kMessageFile, positional_bench, kStdin}, true, 0,
         {"stdin_body_accepted", "message_file_body_accepted", "positional_mangled_body_rejected"}},
        {"benchmarks not run: the benchmark is shuffled as a test case", {kMessageFile, positional_bench, kStdin},
         false, 42, {"stdin_body_accepted", "positional_mangled_body_rejected", "message_file_body_accepted"}},
        {"the suite, seed 0", {kMessageFile, kPositional, kStdin}, false, 0,
         {"message_file_body_accepted", "stdin_body_accepted", "positional_mangled_body_rejected"}},
    };
    // Each row's label is printed with a mismatch, since the rows share one loop.
    for (const Row& row : rows) {
        EXPECT_EQ(names_of(runner::order_for_run(row.selected, row.run_benchmarks, row.seed)), row.expected) << row.what;
    }
}

}  // namespace
