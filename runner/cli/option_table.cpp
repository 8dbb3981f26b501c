/*
 * Defines the option table as a compile-time array, along with the lookups over it. make_table
 * builds each entry through flag or valued, sets the few fields those builders leave false, and
 * lists the entries in OptionId order. A static_assert checks that order, which option() relies on
 * to index the array directly. The name lookups scan the same array linearly.
 */
#include "runner/cli/option_table.hpp"

#include <array>

namespace runner::cli {

namespace {

// The time-threshold variables' names also live in runner/env_names.hpp; a
// unit test keeps these descriptions in step with them.
constexpr std::string_view kReportTimeText =
    "Show execution time of each test.\n"
    "\n"
    "Threshold values for colorized output can be configured via\n"
    "`TESTRUN_TIME_UNIT`, `TESTRUN_TIME_INTEGRATION` and\n"
    "`TESTRUN_TIME_DOCTEST` environment variables.\n"
    "\n"
    "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
    "is 0.5 seconds, and the critical time is 2 seconds.\n"
    "\n"
    "Not available for --format=terse";

constexpr std::string_view kEnsureTimeText =
    "Treat excess of the test execution time limit as error.\n"
    "\n"
    "Threshold values for this option can be configured via\n"
    "`TESTRUN_TIME_UNIT`, `TESTRUN_TIME_INTEGRATION` and\n"
    "`TESTRUN_TIME_DOCTEST` environment variables.\n"
    "\n"
    "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "\n"
    "`CRITICAL_TIME` here means the limit that should not be exceeded by test.";

// Fields are filled positionally in OptionSpec's declaration order: id, the names, value name,
// description, then takes_value, repeatable, unstable and hidden. A flag gets no value name and
// takes no value.
constexpr OptionSpec flag(OptionId id, std::string_view short_name, std::string_view long_name,
                          std::string_view description, bool unstable = false) {
    return OptionSpec{id, short_name, long_name, {}, description, false, false, unstable, false};
}

// Same layout as flag, with takes_value set; repeatable and hidden stay false here and are set
// afterwards in make_table where needed.
constexpr OptionSpec valued(OptionId id, std::string_view short_name, std::string_view long_name,
                            std::string_view arg_name, std::string_view description,
                            bool unstable = false) {
    return OptionSpec{id, short_name, long_name, arg_name, description, true, false, unstable, false};
}

constexpr std::array<OptionSpec, kOptionCount> make_table() {
    using enum OptionId;
    OptionSpec skip = valued(Skip, "", "skip", "FILTER",
                             "Skip tests whose names contain FILTER (this flag can be used multiple times)");
    // Set after construction because neither builder takes these fields. --skip is the only
    // repeatable option, so find_duplicate leaves it alone.
    skip.repeatable = true;
    OptionSpec nocapture = flag(NoCaptureDeprecated, "", "nocapture", "Deprecated, use `--no-capture`");
    nocapture.hidden = true;
    // Entries must follow OptionId exactly. The help prints the visible entries in this order, and
    // the duplicate check reports the first repeated option in this order.
    return {{
        flag(IncludeIgnored, "", "include-ignored", "Run ignored and not ignored tests"),
        flag(Ignored, "", "ignored", "Run only ignored tests"),
        flag(ForceRunInProcess, "", "force-run-in-process",
             "Forces tests to run in-process when panic=abort", true),
        flag(ExcludeShouldPanic, "", "exclude-should-panic", "Excludes tests marked as should_panic", true),
        flag(Test, "", "test", "Run tests and not benchmarks"),
        flag(Bench, "", "bench", "Run benchmarks instead of tests"),
        flag(List, "", "list", "List all tests and benchmarks"),
        flag(FailFast, "", "fail-fast", "Don't start new tests after the first failure", true),
        flag(Help, "h", "help", "Display this message"),
        valued(Logfile, "", "logfile", "PATH", "Write logs to the specified file (deprecated)"),
        flag(NoCapture, "", "no-capture", "don't capture stdout/stderr of each task, allow printing directly"),
        valued(TestThreads, "", "test-threads", "n_threads", "Number of threads used for running tests in parallel"),
        skip,
        flag(Quiet, "q", "quiet", "Display one character per test instead of one line. Alias to --format=terse"),
        flag(Exact, "", "exact", "Exactly match filters rather than by substring"),
        valued(Color, "", "color", "auto|always|never",
               "Configure coloring of output:\n"
               "auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
               "always = always colorize output;\n"
               "never  = never colorize output;"),
        // json and junit are gated by value, not by the option itself.
        valued(Format, "", "format", "pretty|terse|json|junit",
               "Configure formatting of output:\n"
               "pretty = Print verbose output;\n"
               "terse  = Display one character per test;\n"
               "json   = Output a json document;\n"
               "junit  = Output a JUnit document"),
        flag(ShowOutput, "", "show-output", "Show captured stdout of successful tests"),
        valued(UnstableFlags, "Z", "", "unstable-options",
               "Enable nightly-only flags:\n"
               "unstable-options = Allow use of experimental features"),
        flag(ReportTime, "", "report-time", kReportTimeText, true),
        flag(EnsureTime, "", "ensure-time", kEnsureTimeText, true),
        flag(Shuffle, "", "shuffle", "Run tests in random order", true),
        valued(ShuffleSeed, "", "shuffle-seed", "SEED",
               "Run tests in random order; seed the random number generator with SEED", true),
        nocapture,
    }};
}

// Evaluated at compile time, so the table exists for the whole program and option_table can hand
// out a span over it.
constexpr std::array<OptionSpec, kOptionCount> kTable = make_table();

// A misplaced entry, or one left out (the array's last element then holds id 0), makes this false
// and stops the build.
constexpr bool ids_match_positions() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    }
    return true;
}
static_assert(ids_match_positions(), "the table must list options in OptionId order");

}  // namespace

std::span<const OptionSpec> option_table() { return kTable; }

// Indexes directly by id; this holds because of the static_assert above.
const OptionSpec& option(OptionId id) { return kTable[static_cast<std::size_t>(id)]; }

std::optional<OptionId> find_short_option(std::string_view name) {
    // Many entries have an empty short name, so without this check an empty name would match the
    // first of them.
    if (name.empty()) return std::nullopt;
    for (const OptionSpec& entry : kTable) {
        if (entry.short_name == name) return entry.id;
    }
    return std::nullopt;
}

std::optional<OptionId> find_long_option(std::string_view name) {
    // -Z has no long name; this check keeps an empty name, as from --=x, from matching it.
    if (name.empty()) return std::nullopt;
    for (const OptionSpec& entry : kTable) {
        if (entry.long_name == name) return entry.id;
    }
    return std::nullopt;
}

}  // namespace runner::cli
