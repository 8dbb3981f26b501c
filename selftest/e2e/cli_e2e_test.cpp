// The command line as a user meets it: what reaches which stream, and the
// exit status.
#include <gtest/gtest.h>

#include <regex>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/failure_blocks.hpp"
#include "selftest/e2e/golden.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Present, even empty, the override variable lets -Z open the gate.
const platform::EnvOverrides kUnstable{{"TESTRUN_ALLOW_UNSTABLE", ""}};

// The listing the intake suite prints for --list: one "name: test" line per case in name order, a
// blank line, then the counts. Every comparison with it fixes the suite at exactly these three
// cases.
const std::string kListing =
    "message_file_body_accepted: test\npositional_mangled_body_rejected: test\nstdin_body_accepted: test\n"
    "\n3 tests, 0 benchmarks\n";

using e2e::intake;

// Appends the pairs of more after those of env and returns the result; env is taken by value, so a
// shared constant such as kUnstable is never changed by a call.
platform::EnvOverrides with(platform::EnvOverrides env, const platform::EnvOverrides& more) {
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// A fatal runner error: nothing on standard output, and on standard error
// the failure report of the main thread at a position in the runner's own
// source, the message, and the backtrace note.
void expect_fatal_report(const e2e::ExeRun& run, const std::string& message) {
    // 101 is the exit status these tests expect from every failing run, whether the command line
    // was rejected or the runner stopped with a report.
    EXPECT_EQ(run.code, 101u);
    EXPECT_EQ(run.out, "");
    // normalise replaces the thread id with <TID>, so head can be matched as fixed text.
    const std::string err = e2e::normalise(run.err);
    const std::string head = "\nthread 'main' (<TID>) panicked at ";
    const std::string tail = ":\n" + message + "\n" + std::string(e2e::kBacktraceNote);
    // The size check keeps head and tail from overlapping, so the length computed below cannot
    // wrap below zero; ASSERT leaves the function before that line when it fails.
    ASSERT_TRUE(err.size() > head.size() + tail.size() && err.starts_with(head) && err.ends_with(tail)) << err;
    // What lies between head and tail is the source position alone, for example
    // "runner/options.cpp:57:13".
    const std::string where = err.substr(head.size(), err.size() - head.size() - tail.size());
    // Only lowercase letters, underscores and slashes under runner/, a .cpp file, then line and
    // column; a report placed in the suite's own tests/ source would not match.
    EXPECT_TRUE(std::regex_match(where, std::regex("runner/[a-z_/]+\\.cpp:[0-9]+:[0-9]+"))) << where;
}

// Each row holds a command line, the variables added on top of the clean environment, and the one
// message; standard error must be exactly "error: <message>" and a line feed, with nothing else.
TEST(CommandLineE2eTest, ARejectedCommandLineIsOneErrorLineOnStandardError) {
    struct Row {
        std::vector<std::string> args;
        platform::EnvOverrides env;
        std::string message;
    };
    // "+0" is read as the number zero and gets the zero message, while "-1" fails to parse at all;
    // "Always" fails because the colour values are matched by case.
    const std::vector<Row> rows{
        {{"--bogus"}, {}, "Unrecognized option: 'bogus'"},
        // Reading comes before help.
        {{"--help", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
        {{"--list", "--test-threads"}, {}, "Argument to option 'test-threads' missing"},
        {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
        {{"--no-capture=1"}, {}, "Option 'no-capture' does not take an argument"},
        // The gate stays closed without the override variable, whatever follows.
        {{"-Z", "unstable-options", "--list"}, {}, "the option `Z` is only accepted on the nightly compiler"},
        {{"-Zfoo"}, kUnstable, "Unrecognized option to `Z`"},
        // The variable alone opens nothing.
        {{"--shuffle"}, with(kUnstable, {{"TESTRUN_SHUFFLE", "1"}}),
         "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options"},
        {{"--format", "json"}, kUnstable, "The \"json\" format is only accepted on the nightly compiler with -Z unstable-options"},
        {{"--include-ignored", "--ignored"}, {}, "the options --include-ignored and --ignored are mutually exclusive"},
        {{"--test-threads=+0"}, {}, "argument for --test-threads must not be 0"},
        {{"--test-threads", "-1"}, {}, "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
        {{"--color=Always"}, {}, "argument for --color must be auto, always, or never (was Always)"},
        // No deprecation warning for a command line that is rejected.
        {{"--logfile", "/nonexistent/run.log", "--exact", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
    };
    for (const Row& row : rows) {
        // intake starts from an environment with every runner variable removed, so only row.env
        // decides what the runner reads.
        e2e::ExeRun run = intake(row.args, row.env);
        EXPECT_EQ(run.code, 101u) << row.message;
        EXPECT_EQ(run.out, "") << row.message;
        // No label is needed here, because the expected text already contains the row's message.
        EXPECT_EQ(run.err, "error: " + row.message + "\n");
    }
}

// Help must match the golden file once the program name recorded in it is swapped for the path of
// the executable actually run.
TEST(CommandLineE2eTest, HelpGoesToStandardOutputAndEndsWithZero) {
    // The usage line names the program as it was invoked.
    std::string expected = e2e::read_text(selftest::source_file("selftest/cli/golden/help.txt"));
    const std::string invoked_as = "new_alarm_intake.exe";
    // Without this check a missing name would make find return npos and the replace below would
    // throw instead of failing cleanly.
    ASSERT_NE(expected.find(invoked_as), std::string::npos);
    // Only the first occurrence of the recorded name is replaced.
    expected.replace(expected.find(invoked_as), invoked_as.size(), e2e::bin("new_alarm_intake"));

    // The last row carries a zero thread count, a format that would need -Z, and a log path in a
    // missing directory; help must still win over all of them.
    const std::vector<std::vector<std::string>> rows{
        {"--help"},
        {"-h"},
        {"--h"},
        {"-qh"},
        // Help wins over every check after reading.
        {"--help", "--test-threads=0", "--format", "json", "--logfile", "/nonexistent/run.log"},
    };
    for (const std::vector<std::string>& args : rows) {
        // TESTRUN_TEST_THREADS=0 is set for every row; it stops a run, as the last test shows, but
        // must not stop help.
        e2e::ExeRun run = intake(args, {{"TESTRUN_TEST_THREADS", "0"}});
        // args[0] labels a failure, though two rows both start with --help.
        EXPECT_EQ(run.code, 0u) << args[0];
        EXPECT_EQ(run.out, expected) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
    }
}

TEST(CommandLineE2eTest, TheLogfileWarningComesFirstWithoutALineFeed) {
    // The handle keeps the directory for the whole test, so both runs below write to the same log
    // path.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::string log = platform::utf8_of(dir.path() / "run.log");

    e2e::ExeRun listed = intake({"--logfile", log, "--list"});
    EXPECT_EQ(listed.code, 0u);
    EXPECT_EQ(listed.out, kListing);
    // The warning is the whole of standard error and carries no line feed of its own.
    EXPECT_EQ(listed.err, "warning: `--logfile` is deprecated");

    // A failure report written to standard error while the case runs
    // follows the warning directly.
    e2e::ExeRun failed = intake({"--logfile", log, "--no-capture", "--exact", "positional_mangled_body_rejected"},
                                {{"TESTRUN_BIN_EXE_nimbrel", e2e::bin("fake_nimbrel")}});
    EXPECT_EQ(failed.code, 101u);
    // The warning and the case's report are joined with nothing between them; normalise turns the
    // thread id into <TID> so the prefix can be matched.
    EXPECT_TRUE(e2e::normalise(failed.err)
                    .starts_with("warning: `--logfile` is deprecated\nthread 'positional_mangled_body_rejected' (<TID>) "
                                 "panicked at tests/new_alarm_intake.cpp:"))
        << failed.err;
}

TEST(CommandLineE2eTest, AHiddenSystemLogfileIsRewrittenFromTheStart) {
    if (!platform::kWindows) GTEST_SKIP() << "hidden and system attributes are Windows' own";
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::filesystem::path log = dir.path() / "run.log";
    // 200 bytes is more than the 95 of the expected listing (32 + 38 + 25), so any leftover '#'
    // would show if the file were written over without first being emptied.
    ASSERT_TRUE(platform::write_file(log, std::string(200, '#')).ok());
    // attrib +h +s marks the file hidden and system; a non-zero exit means the setup itself
    // failed, so the test stops here.
    const e2e::ExeRun attrib = e2e::run_program("attrib", {"+h", "+s", platform::utf8_of(log)});
    ASSERT_EQ(attrib.code, 0u) << attrib.out << attrib.err;

    const e2e::ExeRun listed = intake({"--logfile", platform::utf8_of(log), "--list"});
    EXPECT_EQ(listed.code, 0u) << listed.err;
    // value_or supplies a text that can never equal the listing, so an unreadable file fails the
    // comparison instead of throwing.
    EXPECT_EQ(platform::read_file(log).value_or("<unreadable>"),
              "test message_file_body_accepted\ntest positional_mangled_body_rejected\ntest stdin_body_accepted\n");
}

TEST(CommandLineE2eTest, AMalformedTimeThresholdStopsBeforeAnythingIsListedOrRun) {
    struct Row {
        std::string value;
        std::string message;
    };
    // The three values cover one number instead of two, a second part that is not a number, and a
    // warn time above the critical time.
    const std::vector<Row> rows{
        {"500", "Duration variable TESTRUN_TIME_INTEGRATION expected to have 2 numbers separated by comma, but got 500"},
        {"500,x", "Duration value in variable TESTRUN_TIME_INTEGRATION is expected to be a number, but got x"},
        {"900,100", "Test execution warn time should be less or equal to the critical time"},
    };
    for (const Row& row : rows) {
        // kUnstable opens the -Z gate; the malformed time value is added on top of it.
        platform::EnvOverrides env = with(kUnstable, {{"TESTRUN_TIME_INTEGRATION", row.value}});
        // SCOPED_TRACE names the value in every failure raised inside expect_fatal_report.
        SCOPED_TRACE(row.value);
        // Both spellings of -Z and both time options read the variable; the --ensure-time run has
        // no --list and would run cases, yet it must stop first.
        expect_fatal_report(intake({"-Z", "unstable-options", "--report-time", "--list"}, env), row.message);
        expect_fatal_report(intake({"-Zunstable-options", "--ensure-time"}, env), row.message);
        // Without a time option the variable is never read.
        EXPECT_EQ(intake({"-Zunstable-options", "--list"}, env).code, 0u);
    }
    // Equal warn and critical times are allowed, because the rule is less than or equal.
    e2e::ExeRun equal = intake({"-Zunstable-options", "--report-time", "--list"},
                               with(kUnstable, {{"TESTRUN_TIME_INTEGRATION", "100,100"}}));
    EXPECT_EQ(equal.code, 0u);
    EXPECT_EQ(equal.out, kListing);
}

TEST(CommandLineE2eTest, ZeroTestThreadsStopsARunButNotAListingHelpOrAGivenCount) {
    const platform::EnvOverrides zero{{"TESTRUN_TEST_THREADS", "0"}};
    // A run that uses the variable's thread count stops with a fatal report naming the variable.
    expect_fatal_report(intake({"--exact", "stdin_body_accepted"}, zero),
                        "TESTRUN_TEST_THREADS is `0`, should be a positive integer.");

    e2e::ExeRun listed = intake({"--list"}, zero);
    EXPECT_EQ(listed.code, 0u);
    EXPECT_EQ(listed.out, kListing);
    EXPECT_EQ(intake({"--help"}, zero).code, 0u);

    // A count given on the command line takes the place of the variable, so the zero is never used
    // and the one case runs and passes.
    e2e::ExeRun given = intake({"--test-threads", "2", "--exact", "stdin_body_accepted"}, zero);
    EXPECT_EQ(given.code, 0u) << given.err;
    // Only the start of the summary is checked, because the rest of the output carries times.
    EXPECT_NE(given.out.find("test result: ok. 1 passed;"), std::string::npos) << given.out;
}

}  // namespace
