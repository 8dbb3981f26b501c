// What an accepted command line puts into RunOptions.
#include <gtest/gtest.h>

#include "selftest/cli/parse_helpers.hpp"

namespace runner {
namespace {

using testing::command;
using testing::describe;

// Puts only TESTRUN_ALLOW_UNSTABLE in the environment. Each gated option below still needs -Z
// unstable-options on its own command line, because the override alone opens nothing.
const MapEnvironment kOpenGate{{"TESTRUN_ALLOW_UNSTABLE", "1"}};

// Adds the program name through command, so callers list only the arguments after it. Any outcome
// other than a run records a non-fatal failure that names the outcome, then returns a default
// RunOptions, so the caller's own checks still run and fail against the defaults.
RunOptions parse_ok(const std::vector<std::string>& arguments, const Environment& env = MapEnvironment{}) {
    ParseOutcome outcome = parse_command_line(command(arguments), env);
    const ParseRun* run = std::get_if<ParseRun>(&outcome);
    if (run == nullptr) {
        ADD_FAILURE() << "expected a run, got " << describe(outcome);
        return {};
    }
    return run->options;
}

TEST(AcceptedOptions, NoArgumentsGiveTheDefaults) {
    // Runs once with no program name at all and once with the program name alone. Both must give
    // the same defaults, so an empty argument vector is accepted rather than rejected.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, command({})}) {
        ParseOutcome outcome = parse_command_line(args, MapEnvironment{});
        ASSERT_TRUE(std::holds_alternative<ParseRun>(outcome));
        const RunOptions& options = std::get<ParseRun>(outcome).options;
        EXPECT_FALSE(options.list);
        EXPECT_TRUE(options.filters.empty());
        EXPECT_TRUE(options.skip.empty());
        EXPECT_FALSE(options.filter_exact);
        EXPECT_EQ(options.ignored_mode, IgnoredMode::Normal);
        EXPECT_TRUE(options.run_tests);
        EXPECT_FALSE(options.run_benchmarks);
        // log_file, test_threads, time_options and shuffle_seed are optionals. EXPECT_FALSE here
        // checks that they are empty, not that they hold zero or false.
        EXPECT_FALSE(options.log_file);
        EXPECT_FALSE(options.no_capture);
        EXPECT_FALSE(options.test_threads);
        EXPECT_EQ(options.color, ColorMode::Auto);
        EXPECT_EQ(options.format, ReportFormat::Pretty);
        EXPECT_FALSE(options.time_options);
        EXPECT_FALSE(options.shuffle);
        EXPECT_FALSE(options.shuffle_seed);
    }
}

TEST(AcceptedOptions, FreeArgumentsAndValuesKeepTheirOrderAndText) {
    // Traced: "b" is a filter; "--skip x" skips x; "-" and "" are filters; "--exact" sets
    // filter_exact; "--skip=--" skips "--"; "--skip -h" takes "-h" as its value; "a=b" is a
    // filter; the first "--" ends option reading, so "--list", "-q" and the second "--" become
    // filters and set nothing.
    RunOptions options = parse_ok({"b", "--skip", "x", "-", "", "--exact", "--skip=--", "--skip", "-h", "a=b",
                                   "--", "--list", "-q", "--"});
    EXPECT_EQ(options.filters, (std::vector<std::string>{"b", "-", "", "a=b", "--list", "-q", "--"}));
    EXPECT_EQ(options.skip, (std::vector<std::string>{"x", "--", "-h"}));
    EXPECT_TRUE(options.filter_exact);
    EXPECT_FALSE(options.list);
    EXPECT_EQ(options.format, ReportFormat::Pretty);

    // Values are kept as written. Only the first '=' splits a name from its value, so "--skip==x"
    // gives "=x". Blanks around a log file name stay. "--logfile=" sets an empty name rather than
    // leaving it unset.
    EXPECT_EQ(parse_ok({"--skip", "--"}).skip, std::vector<std::string>{"--"});
    EXPECT_EQ(parse_ok({"--skip", "a=b=c"}).skip, std::vector<std::string>{"a=b=c"});
    EXPECT_EQ(parse_ok({"--skip==x"}).skip, std::vector<std::string>{"=x"});
    EXPECT_EQ(parse_ok({"--logfile", " out.txt "}).log_file, " out.txt ");
    EXPECT_EQ(parse_ok({"--logfile="}).log_file, "");
}

TEST(AcceptedOptions, ShortClustersAndOneLetterLongNames) {
    // -q and Z share one cluster, and Z takes the rest of the cluster as its value. --q shows that
    // a one-letter name also works after two dashes.
    EXPECT_EQ(parse_ok({"-qZunstable-options"}, kOpenGate).format, ReportFormat::Terse);
    EXPECT_EQ(parse_ok({"--q"}).format, ReportFormat::Terse);
    // -Z takes the rest of the cluster, then the next argument when none is left.
    EXPECT_EQ(describe(parse_command_line(command({"-qZ", "unstable-options", "--fail-fast"}), kOpenGate)), "run");
}

TEST(AcceptedOptions, FormatQuietAndColor) {
    EXPECT_EQ(parse_ok({"-q"}).format, ReportFormat::Terse);
    EXPECT_EQ(parse_ok({"--quiet"}).format, ReportFormat::Terse);
    // --format overrides the -q shorthand in either order: pretty after -q wins, and json before a
    // later -q still stands.
    EXPECT_EQ(parse_ok({"-q", "--format", "pretty"}).format, ReportFormat::Pretty);
    EXPECT_EQ(parse_ok({"--format=terse"}).format, ReportFormat::Terse);
    EXPECT_EQ(parse_ok({"-Zunstable-options", "--format=json", "-q"}, kOpenGate).format, ReportFormat::Json);
    EXPECT_EQ(parse_ok({"-Zunstable-options", "--format=junit"}, kOpenGate).format, ReportFormat::Junit);
    EXPECT_EQ(parse_ok({"--color", "auto"}).color, ColorMode::Auto);
    EXPECT_EQ(parse_ok({"--color=always"}).color, ColorMode::Always);
    EXPECT_EQ(parse_ok({"--color=never"}).color, ColorMode::Never);
}

TEST(AcceptedOptions, SelectionFlags) {
    // --bench alone turns ordinary tests off, while --test with --bench runs both.
    // --include-ignored gives Include and --ignored gives Only.
    RunOptions bench = parse_ok({"--bench", "--list", "--include-ignored"});
    EXPECT_FALSE(bench.run_tests);
    EXPECT_TRUE(bench.run_benchmarks);
    EXPECT_TRUE(bench.list);
    EXPECT_EQ(bench.ignored_mode, IgnoredMode::Include);

    RunOptions both = parse_ok({"--test", "--bench", "--ignored"});
    EXPECT_TRUE(both.run_tests);
    EXPECT_TRUE(both.run_benchmarks);
    EXPECT_EQ(both.ignored_mode, IgnoredMode::Only);

    RunOptions tests = parse_ok({"--test", "--show-output"});
    EXPECT_TRUE(tests.run_tests);
    EXPECT_FALSE(tests.run_benchmarks);
    EXPECT_TRUE(tests.show_output);

    // A seed with a leading '+' parses, and the largest 64-bit value is accepted without overflow.
    RunOptions gated = parse_ok({"-Zunstable-options", "--exclude-should-panic", "--fail-fast",
                                 "--force-run-in-process", "--shuffle", "--shuffle-seed", "+18446744073709551615"},
                                kOpenGate);
    EXPECT_TRUE(gated.exclude_should_panic);
    EXPECT_TRUE(gated.fail_fast);
    EXPECT_TRUE(gated.force_run_in_process);
    EXPECT_TRUE(gated.shuffle);
    EXPECT_EQ(gated.shuffle_seed, UINT64_MAX);
}

TEST(AcceptedOptions, TestThreadsFollowTheNumberRules) {
    // A leading '+' and leading zeros are accepted, and the count reaches the full 64-bit range.
    EXPECT_EQ(parse_ok({"--test-threads=+4"}).test_threads, 4u);
    EXPECT_EQ(parse_ok({"--test-threads", "007"}).test_threads, 7u);
    EXPECT_EQ(parse_ok({"--test-threads=18446744073709551615"}).test_threads, UINT64_MAX);
}

TEST(AcceptedOptions, TimeOptionsOnlyWithReportOrEnsureTime) {
    // The gate alone leaves time_options empty. Either time flag fills it with the defaults
    // checked below, and only --ensure-time turns fail_on_critical on.
    EXPECT_FALSE(parse_ok({"-Zunstable-options"}, kOpenGate).time_options);

    RunOptions report = parse_ok({"-Zunstable-options", "--report-time"}, kOpenGate);
    ASSERT_TRUE(report.time_options);
    EXPECT_FALSE(report.time_options->fail_on_critical);
    EXPECT_EQ(report.time_options->unit.warn, std::chrono::milliseconds(50));
    EXPECT_EQ(report.time_options->unit.critical, std::chrono::milliseconds(100));
    EXPECT_EQ(report.time_options->integration.critical, std::chrono::seconds(1));
    EXPECT_EQ(report.time_options->doc.warn, std::chrono::milliseconds(500));

    RunOptions ensure = parse_ok({"-Zunstable-options", "--ensure-time"}, kOpenGate);
    ASSERT_TRUE(ensure.time_options);
    EXPECT_TRUE(ensure.time_options->fail_on_critical);
}

}  // namespace
}  // namespace runner
