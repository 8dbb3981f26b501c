/*
 * These checks cover select_cases, which takes RunOptions and a Registry and returns copies of the
 * kept entries in registry order. The table runs filters (substring or exact, any of several),
 * skips, the three ignored modes, exclusion of should-panic cases and the benchmark flags against
 * the three-case suite and the eight-case wide registry. For each row it checks the kept names,
 * whether each kept entry's ignore flag is still set, and how many entries were dropped. A second
 * test shows that the registry's own entries stay as they were.
 */
#include "runner/selection/select_cases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selftest/selection/registry_fixture.hpp"

namespace {

using namespace selection_fixture;
using runner::IgnoredMode;
using runner::Registry;
using runner::RunOptions;

// filter_exact is one flag shared by filters and skips, so skipping() sets the same field.
RunOptions filtered(std::vector<std::string> filters, bool exact = false) {
    RunOptions options;
    options.filters = std::move(filters);
    options.filter_exact = exact;
    return options;
}

RunOptions skipping(std::vector<std::string> skip, bool exact = false) {
    RunOptions options;
    options.skip = std::move(skip);
    options.filter_exact = exact;
    return options;
}

RunOptions ignored(IgnoredMode mode) {
    RunOptions options;
    options.ignored_mode = mode;
    return options;
}

RunOptions without_should_panic() {
    RunOptions options;
    options.exclude_should_panic = true;
    return options;
}

RunOptions benchmarks(bool also_tests) {
    RunOptions options;
    options.run_benchmarks = true;
    options.run_tests = also_tests;
    return options;
}

// filtered_out is the registry's size minus the number kept. For example, three suite cases with
// one kept gives 2.
struct Row {
    const char* what;
    Registry registry;
    RunOptions options;
    // Each kept name, and "!" after it when its `ignore` is still set.
    std::vector<std::string> expected;
    std::size_t filtered_out;
};

// An empty string is a substring of every name, so an empty filter keeps all and an empty skip
// drops all. Under exact matching, an empty skip matches no name and drops none. A filter that
// looks like an option is only matched as text. Normal mode keeps an ignored case with its flag
// set, while Include and Only clear it. The benchmark flags drop nothing.
TEST(SelectCases, Table) {
    const Registry suite(kSuite);
    const Registry wide(kWide);
    const std::string mf = "message_file_body_accepted";
    const std::string pm = "positional_mangled_body_rejected";
    const std::string sb = "stdin_body_accepted";
    const std::vector<Row> rows{
        {"no arguments", suite, RunOptions{}, {mf, pm, sb}, 0},
        {"substring", suite, filtered({"body_accepted"}), {mf, sb}, 1},
        {"any of two filters, registry order kept", suite, filtered({"stdin", "positional"}), {pm, sb}, 1},
        {"exact needs the whole name", suite, filtered({"stdin"}, true), {}, 3},
        {"exact whole name", suite, filtered({"stdin_body_accepted"}, true), {sb}, 2},
        {"substring is case-sensitive", suite, filtered({"STDIN"}), {}, 3},
        {"empty filter matches all", suite, filtered({""}), {mf, pm, sb}, 0},
        {"-- --list is a filter", suite, filtered({"--list"}), {}, 3},
        {"skip", suite, skipping({"body"}), {}, 3},
        {"skip one", suite, skipping({"stdin", "nothing"}), {mf, pm}, 1},
        {"empty skip skips all", suite, skipping({""}), {}, 3},
        {"exact empty skip skips none", suite, skipping({""}, true), {mf, pm, sb}, 0},
        {"exact skip", suite, skipping({"stdin", sb}, true), {mf, pm}, 1},
        {"filter then skip", suite, [] {
             // The filter keeps message_file and stdin, then the skip "message" drops
             // message_file, so 3 - 1 = 2 are filtered out.
             RunOptions options = filtered({"body_accepted"});
             options.skip = {"message"};
             return options;
         }(), {sb}, 2},
        {"--ignored on the suite", suite, ignored(IgnoredMode::Only), {}, 3},
        {"normal keeps ignore set", wide, filtered({"slow"}), {"ignored_slow!"}, 7},
        {"--include-ignored clears it", wide, [] {
             // The two filters keep ignored_slow and stdin out of 8, so 6 are filtered out, and
             // Include clears the kept case's flag.
             RunOptions options = ignored(IgnoredMode::Include);
             options.filters = {"slow", "stdin"};
             return options;
         }(), {"ignored_slow", sb}, 6},
        {"--ignored keeps only ignored, cleared", wide, ignored(IgnoredMode::Only), {"ignored_slow"}, 7},
        {"exclude should-panic, with and without text", wide, without_should_panic(),
         {"alpha_bench", "ignored_slow!", mf, pm, sb, "zeta_bench"}, 2},
        {"should-panic kept by default", wide, filtered({"panics"}), {"panics_plain", "panics_with_text"}, 6},
        {"--bench does not select", wide, benchmarks(false),
         {"alpha_bench", "ignored_slow!", mf, "panics_plain", "panics_with_text", pm, sb, "zeta_bench"}, 0},
        {"--bench --test likewise", suite, benchmarks(true), {mf, pm, sb}, 0},
    };
    for (const Row& row : rows) {
        const std::vector<runner::TestEntry> kept = runner::select_cases(row.options, row.registry);
        std::vector<std::string> got;
        // The "!" marks an entry whose ignore flag survived selection, which is what the Normal
        // and Include rows tell apart.
        for (const runner::TestEntry& entry : kept) got.push_back(std::string(entry.name) + (entry.ignore ? "!" : ""));
        EXPECT_EQ(got, row.expected) << row.what;
        EXPECT_EQ(row.registry.size() - kept.size(), row.filtered_out) << row.what;
    }
}

// Include clears ignore on the returned copy, yet kIgnoredSlow keeps its flag. The copies also
// keep their other fields: index 7 is zeta_bench, still a benchmark, and index 4 is
// panics_with_text, still expecting "boom".
TEST(SelectCases, CopiesEntriesWithoutTouchingTheRegistry) {
    const std::vector<runner::TestEntry> kept = runner::select_cases(ignored(IgnoredMode::Include), Registry(kWide));
    ASSERT_EQ(kept.size(), kWide.size());
    EXPECT_TRUE(kIgnoredSlow.ignore);
    EXPECT_TRUE(kept[7].is_benchmark());
    EXPECT_EQ(kept[4].should_panic.expected, "boom");
}

}  // namespace
