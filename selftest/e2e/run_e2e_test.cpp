// The run loop, the outcome rules, capture and failure reports, through a
// registry of every kind of case.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "platform/os.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/e2e/redirected_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

const platform::EnvOverrides kUnstable{{"TESTRUN_ALLOW_UNSTABLE", "1"}};

using e2e::fixture;

// The options come first, then --exact, then the names: exact({"a"}, {"--bench"}) gives
// {"--bench", "--exact", "a"}.
std::vector<std::string> exact(std::vector<std::string> names, std::vector<std::string> options = {}) {
    options.push_back("--exact");
    options.insert(options.end(), names.begin(), names.end());
    return options;
}

// Normalised, and with the column of each failed check in the fixture masked:
// the line is the fixture's, the column the compiler's (the call's name, or
// the parenthesis after it).
std::string normalised(const std::string& text) {
    // Keeps the file and line and masks only the column: "registry_fixture.cpp:42:17:" becomes
    // "registry_fixture.cpp:42:<C>:".
    static const std::regex check("(selftest/fixtures/registry_fixture\\.cpp:[0-9]+):[0-9]+:");
    return std::regex_replace(e2e::normalise(text), check, "$1:<C>:");
}

using e2e::count;

TEST(RunLoopE2eTest, OneThreadStartsEachCaseAfterTheLastResult) {
    e2e::ExeRun run = fixture(exact({"passes", "prints_and_passes", "threads_print"},
                                    {"-Zunstable-options", "--format", "json", "--test-threads", "1"}));
    EXPECT_EQ(run.code, 0u);
    // With one thread, each started event is followed by its result before the next case starts.
    // filtered_out 15 plus the 3 run is the registry's 18 cases, the same total the empty run
    // reports.
    EXPECT_EQ(e2e::normalise(run.out),
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"passes\" }\n"
              "{ \"type\": \"test\", \"name\": \"passes\", \"event\": \"ok\" }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"prints_and_passes\" }\n"
              "{ \"type\": \"test\", \"name\": \"prints_and_passes\", \"event\": \"ok\" }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"threads_print\" }\n"
              "{ \"type\": \"test\", \"name\": \"threads_print\", \"event\": \"ok\" }\n"
              "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 3, \"failed\": 0, \"ignored\": 0, \"measured\": 0, "
              "\"filtered_out\": 15, \"exec_time\": <T> }\n");
}

TEST(RunLoopE2eTest, ThreeThreadsStartThreeCasesBeforeTheFirstResult) {
    e2e::ExeRun run = fixture(exact({"passes", "prints_and_passes", "threads_print"},
                                    {"-Zunstable-options", "--format", "json", "--test-threads", "3"}));
    // Expects eight lines: the suite start, three started events, three results and the suite end.
    std::vector<std::string> lines;
    std::istringstream stream(run.out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_NE(lines[i].find("\"event\": \"started\""), std::string::npos);
    for (std::size_t i = 4; i <= 6; ++i) EXPECT_NE(lines[i].find("\"event\": \"ok\""), std::string::npos);
}

TEST(RunLoopE2eTest, OutcomesOfEveryKindOfCase) {
    // One thread keeps the result lines in the registry's name order, so the whole output can be
    // compared at once.
    e2e::ExeRun run = fixture(exact({"ignored_plain", "ignored_with_message", "returns_failure_text",
                                     "should_panic_expected_mismatch", "should_panic_expected_ok",
                                     "should_panic_foreign", "should_panic_no_panic", "should_panic_plain"},
                                    {"--test-threads", "1"}));
    EXPECT_EQ(run.code, 101u);
    // Where the runner catches a foreign failure is its own business.
    std::string out = std::regex_replace(normalised(run.out), std::regex("runner/run/run_case.cpp:[0-9]+:[0-9]+"),
                                         "runner/run/run_case.cpp:<L>:<C>");
    // 2 passed (the two matching should-panic cases), 4 failed, 2 ignored, and 18 - 8 = 10
    // filtered out. returns_failure_text is listed as failed but gets no stdout block.
    EXPECT_EQ(out,
              "\nrunning 8 tests\n"
              "test ignored_plain ... ignored\n"
              "test ignored_with_message ... ignored, not today\n"
              "test returns_failure_text ... FAILED\n"
              "test should_panic_expected_mismatch - should panic ... FAILED\n"
              "test should_panic_expected_ok - should panic ... ok\n"
              "test should_panic_foreign - should panic ... FAILED\n"
              "test should_panic_no_panic - should panic ... FAILED\n"
              "test should_panic_plain - should panic ... ok\n"
              "\nfailures:\n\n"
              "---- should_panic_expected_mismatch stdout ----\n"
              "\nthread 'should_panic_expected_mismatch' (<TID>) panicked at selftest/fixtures/registry_fixture.cpp:50:<C>:\n"
              "bang\n"
              "note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n"
              "note: panic did not contain expected string\n      panic message: \"bang\"\n expected substring: \"boom\"\n"
              "---- should_panic_foreign stdout ----\n"
              "\nthread 'should_panic_foreign' (<TID>) panicked at runner/run/run_case.cpp:<L>:<C>:\n"
              "uncaught exception of type std::runtime_error: kaput\n"
              "note: expected panic with string value,\n found non-string value: `std::runtime_error`\n"
              "     expected substring: \"boom\"\n"
              "---- should_panic_no_panic stdout ----\n"
              "note: test did not panic as expected at selftest\\fixtures\\registry_fixture.cpp:10:4\n"
              "\nfailures:\n"
              "    returns_failure_text\n    should_panic_expected_mismatch\n    should_panic_foreign\n"
              "    should_panic_no_panic\n"
              "\ntest result: FAILED. 2 passed; 4 failed; 2 ignored; 0 measured; 10 filtered out; finished in <T>s\n\n");
    EXPECT_EQ(run.out.find("termination value"), std::string::npos) << "a returned failure text is shown nowhere";
}

TEST(RunLoopE2eTest, WithThreadsALongRunningCaseIsAnnouncedOnceAndWithOneThreadNever) {
    // The sleeping case watches the runner's output and ends only after the
    // notice is in it, then stays past the limit three times over: a late
    // notice cannot fail the test, a missing one or a second one does.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::filesystem::path output = dir.path() / "output";
    // The file is created empty first, because the helper writes standard output into an existing
    // file. The sleeping case reads it back through FIXTURE_NOTICE_FILE.
    ASSERT_TRUE(platform::write_file(output, "").ok());
    // The announce limit is 200 ms and the sleep 600 ms, three times over, so the one notice is
    // due well before the case ends.
    e2e::ExeRun parallel = e2e::run_exe_with_stdout_to(
        platform::utf8_of(output), "registry_fixture", exact({"sleeps", "passes"}, {"--test-threads", "2"}),
        {{"FIXTURE_LONG_RUNNING_MS", "200"}, {"FIXTURE_SLEEP_MS", "600"},
         {"FIXTURE_NOTICE_FILE", platform::utf8_of(output)}});
    const std::string out = e2e::read_text(output);
    EXPECT_EQ(parallel.code, 0u) << out;
    // The notice's wording is fixed whatever limit FIXTURE_LONG_RUNNING_MS sets. Exactly one must
    // appear.
    EXPECT_EQ(count(out, "test sleeps has been running for over 60 seconds\n"), 1u) << out;
    // The notice must come before the case's own result line.
    EXPECT_LT(out.find("has been running"), out.find("test sleeps ... ok"));
    EXPECT_EQ(count(out, "has been running"), 1u);

    // Whatever the machine's load, the notice has no thread to come from.
    e2e::ExeRun serial = fixture(exact({"sleeps", "passes"}, {"--test-threads", "1"}),
                                 {{"FIXTURE_LONG_RUNNING_MS", "200"}, {"FIXTURE_SLEEP_MS", "700"}});
    EXPECT_EQ(serial.out.find("has been running"), std::string::npos) << serial.out;
}

TEST(RunLoopE2eTest, FailFastWithOneThreadStopsAfterTheFirstFailure) {
    // fails_check is first in name order and fails, so nothing after it starts. 15 = 18 - 3 are
    // filtered out.
    e2e::ExeRun run = fixture(exact({"fails_check", "passes", "prints_and_passes"},
                                    {"-Zunstable-options", "--fail-fast", "--test-threads", "1"}));
    EXPECT_EQ(run.code, 101u);
    EXPECT_EQ(run.out.find("test passes"), std::string::npos);
    EXPECT_NE(run.out.find("test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 15 filtered out;"),
              std::string::npos)
        << run.out;
}

TEST(RunLoopE2eTest, FailFastWithTwoThreadsStopsAtTheFirstFailureWithoutWaitingForTheOthers) {
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    // writes_marker creates this file when it starts. The file existing afterwards would mean a
    // case started after the failure.
    const std::filesystem::path marker = dir.path() / "writes_marker started";
    // fails_check and sleeps start together; writes_marker would start next.
    const auto started = std::chrono::steady_clock::now();
    e2e::ExeRun run = fixture(exact({"fails_check", "sleeps", "writes_marker"},
                                    {"-Zunstable-options", "--fail-fast", "--format", "json", "--test-threads", "2"}),
                              {{"FIXTURE_SLEEP_MS", "30000"}, {"FIXTURE_MARKER", platform::utf8_of(marker)}});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.code, 101u);
    // No result line for sleeps: the suite's failed event comes straight after fails_check's
    // failure.
    EXPECT_EQ(normalised(run.out),
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"fails_check\" }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"sleeps\" }\n"
              "{ \"type\": \"test\", \"name\": \"fails_check\", \"event\": \"failed\", \"stdout\": \"\\nthread 'fails_check' "
              "(<TID>) panicked at selftest/fixtures/registry_fixture.cpp:42:<C>:\\nboom\\nnote: run with "
              "`TESTRUN_BACKTRACE=1` environment variable to display a backtrace\\n\" }\n"
              "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 0, \"failed\": 1, \"ignored\": 0, \"measured\": 0, "
              "\"filtered_out\": 15, \"exec_time\": <T> }\n");
    EXPECT_FALSE(platform::exists(marker)) << "a case started after the failure";
    // sleeps runs on for half a minute; the process ends without it.
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(RunLoopE2eTest, EnsureTimeTurnsPassesPastTheCriticalTimeIntoFailures) {
    // With this unit every passing case counts as past the critical time, as the expected result
    // lines show.
    platform::EnvOverrides zero{{"TESTRUN_TIME_UNIT", "0,0"}};
    e2e::ExeRun ensured = fixture(exact({"fails_check", "passes"}, {"-Zunstable-options", "--ensure-time", "--test-threads", "1"}), zero);
    EXPECT_EQ(ensured.code, 101u);
    std::string out = e2e::normalise(ensured.out);
    // A case that already failed stays a plain failure, with its time added.
    EXPECT_NE(out.find("test fails_check ... FAILED <<T>s>\n"), std::string::npos) << out;
    EXPECT_NE(out.find("test passes ... FAILED (time limit exceeded) <<T>s>\n"), std::string::npos) << out;
    // The heading appears twice: once over the empty block of output for time failures, then over
    // the list of names.
    EXPECT_NE(out.find("\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    passes\n"), std::string::npos) << out;

    // --report-time alone only adds the time. A case past the limit still passes.
    e2e::ExeRun reported = fixture(exact({"passes"}, {"-Zunstable-options", "--report-time"}), zero);
    EXPECT_EQ(reported.code, 0u);
    EXPECT_NE(e2e::normalise(reported.out).find("test passes ... ok <<T>s>\n"), std::string::npos) << reported.out;
}

TEST(RunLoopE2eTest, BenchmarksAreMeasuredWithBenchAndRunOnceWithout) {
    // With --bench, bench_sum is measured and any ordinary case is reported as ignored.
    e2e::ExeRun measured = fixture(exact({"bench_sum", "passes"}, {"--bench"}));
    EXPECT_EQ(measured.code, 0u);
    // The throughput suffix follows the nanoseconds per iteration and its spread.
    EXPECT_TRUE(std::regex_search(measured.out, std::regex("test bench_sum \\.\\.\\. bench: +[0-9,]+\\.[0-9]{2} ns/iter "
                                                           "\\(\\+/- [0-9,]+\\.[0-9]{2}\\) = [0-9]+ MB/s\n")))
        << measured.out;
    EXPECT_NE(measured.out.find("test passes ... ignored\n"), std::string::npos);
    EXPECT_NE(measured.out.find("0 passed; 0 failed; 1 ignored; 1 measured;"), std::string::npos);

    // Without --bench, a benchmark runs once as an ordinary case.
    e2e::ExeRun once = fixture(exact({"bench_sum"}));
    EXPECT_NE(once.out.find("test bench_sum ... ok\n"), std::string::npos) << once.out;
}

TEST(RunLoopE2eTest, NoCasesIsASuccess) {
    // A filter that matches nothing runs 0 cases, exits with 0 and reports all 18 as filtered out.
    e2e::ExeRun run = fixture(exact({"no_such_case"}));
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(e2e::normalise(run.out),
              "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out; "
              "finished in <T>s\n\n");
}

TEST(CaptureE2eTest, WhatACaseAndItsThreadsPrintIsShownWithItsResult) {
    e2e::ExeRun run = fixture(exact({"prints_and_passes", "threads_print"}, {"--show-output", "--test-threads", "1"}));
    EXPECT_NE(run.out.find("\nsuccesses:\n\n---- prints_and_passes stdout ----\nout line\nerr line 42\n\n"
                           "---- threads_print stdout ----\nfrom helper thread\n\n\nsuccesses:\n    prints_and_passes\n"
                           "    threads_print\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(CaptureE2eTest, WithoutCaptureOutputAndReportsGoToTheRealStreams) {
    e2e::ExeRun run = fixture(exact({"fails_check", "prints_and_passes"}, {"--no-capture", "--test-threads", "1"}));
    EXPECT_EQ(run.code, 101u);
    // Without capture, "out line" appears between the case's "..." and its "ok". The failures list
    // names fails_check with no stdout block.
    EXPECT_EQ(e2e::normalise(run.out),
              "\nrunning 2 tests\ntest fails_check ... FAILED\ntest prints_and_passes ... out line\nok\n"
              "\nfailures:\n\nfailures:\n    fails_check\n\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; "
              "0 measured; 16 filtered out; finished in <T>s\n\n");
    // The failure report and the case's standard error line go to the real standard error.
    EXPECT_EQ(normalised(run.err),
              "\nthread 'fails_check' (<TID>) panicked at selftest/fixtures/registry_fixture.cpp:42:<C>:\nboom\n"
              "note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\nerr line 42\n");
}

TEST(CaptureE2eTest, OnlyTheFirstReportCarriesTheNoteAndLongReportsArriveWhole) {
    // Three failing cases on three threads. Only one report carries the backtrace note, and the
    // 600-character message arrives unbroken.
    e2e::ExeRun run = fixture(exact({"fails_check", "fails_long_message", "throws_foreign"}, {"--test-threads", "3"}));
    EXPECT_EQ(count(run.out, "note: run with `TESTRUN_BACKTRACE=1`"), 1u) << run.out;
    EXPECT_NE(run.out.find(":\n" + std::string(600, 'L') + "|end\n"), std::string::npos);
    EXPECT_EQ(count(run.out, "panicked at"), 3u);
}

TEST(CaptureE2eTest, TheBacktraceVariableGivesTheNoteOrATraceInEveryReportShortOrFull) {
    const std::string note = "note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n";
    const std::string short_note =
        "note: Some details are omitted, run with `TESTRUN_BACKTRACE=full` for a verbose backtrace.\n";
    struct Row {
        const char* value;
        std::size_t traces;   // one per report, or none
        bool short_form;      // the machinery left out, and a note saying so
        bool full_form;       // every frame, each with its address and module
    };
    // "0" gives no trace. "1" and "yes" give the short form. "full" gives every frame. Each of the
    // two reports gets its own trace.
    for (const Row& row : std::vector<Row>{
             {"0", 0, false, false},
             {"1", 2, true, false},
             {"yes", 2, true, false},
             {"full", 2, false, true},
         }) {
        e2e::ExeRun run = fixture(exact({"fails_check", "throws_foreign"}), {{"TESTRUN_BACKTRACE", row.value}});
        EXPECT_EQ(run.code, 101u);
        EXPECT_EQ(count(run.out, "panicked at"), 2u) << row.value;
        EXPECT_EQ(count(run.out, "stack backtrace:\n"), row.traces) << row.value << run.out;
        // The note appears once, and only when no trace is printed.
        EXPECT_EQ(count(run.out, note), row.traces == 0 ? 1u : 0u) << row.value << run.out;
        EXPECT_EQ(count(run.out, short_note), row.short_form ? row.traces : 0u) << row.value << run.out;
        EXPECT_EQ(count(run.out, "runner::report_failure("), row.full_form ? row.traces : 0u) << row.value << run.out;
        // Only the full form prints frame lines with an address.
        EXPECT_EQ(run.out.find("\n             at 0x") != std::string::npos, row.full_form) << row.value << run.out;
    }
}

TEST(CaptureE2eTest, StackSizesAtTheExtremesStillGiveEveryReport) {
    // A tiny stack is raised to one that holds a report with a full trace;
    // one beyond any address space is refused by the system, and the cases
    // run on the runner's own thread.
    struct Row {
        const char* size;
        const char* backtrace;
        const char* thread;
    };
    // A 16384-byte stack still gives a traced report on the case's own thread. The largest 64-bit
    // value is refused, so the report names 'main'.
    for (const Row& row : std::vector<Row>{
             {"16384", "1", "fails_check"},
             {"16384", "full", "fails_check"},
             {"18446744073709551615", "0", "main"},
         }) {
        SCOPED_TRACE(std::string(row.size) + " " + row.backtrace);
        e2e::ExeRun run = fixture(exact({"fails_check", "passes"}, {"--test-threads", "1"}),
                                  {{"TESTRUN_MIN_STACK", row.size}, {"TESTRUN_BACKTRACE", row.backtrace}});
        EXPECT_EQ(run.code, 101u);
        EXPECT_NE(normalised(run.out).find("\nthread '" + std::string(row.thread) +
                                           "' (<TID>) panicked at selftest/fixtures/registry_fixture.cpp:"),
                  std::string::npos)
            << run.out;
        // A trace is printed only when the backtrace setting is not "0".
        EXPECT_EQ(count(run.out, "stack backtrace:\n"), std::string(row.backtrace) == "0" ? 0u : 1u) << run.out;
        EXPECT_NE(run.out.find("test result: FAILED. 1 passed; 1 failed;"), std::string::npos) << run.out;
    }
}

TEST(CaptureE2eTest, AFailureThatCannotPropagateShowsTheCapturedOutputThenEndsAbnormally) {
    // terminates is an ignored case, so --ignored is needed to run it.
    e2e::ExeRun run = fixture(exact({"terminates"}, {"--ignored"}));
    // POSIX: SIGABRT (128 + 6); Windows: abort's own exit code.
    EXPECT_EQ(run.code, platform::kWindows ? 3u : 128u + 6u);
    // The case's captured output is shown first, then its report.
    EXPECT_NE(normalised(run.out).find("captured before the end\n\nthread 'terminates' (<TID>) panicked at "
                                       "selftest/fixtures/registry_fixture.cpp:58:<C>:\ncannot propagate\n"),
              std::string::npos)
        << run.out;
    // The abort it ends with is no crash to report again.
    EXPECT_EQ(run.err.find("crashed"), std::string::npos) << run.err;
}

// A failing case's end runs out of memory at each allocation in turn, up to
// the first run that reports it whole: the run hears of the case every time,
// reports it failed and ends, with one thread and with two.
TEST(RunLoopE2eTest, ACaseWhoseEndRunsOutOfMemoryIsStillReportedFailed) {
    for (const std::string threads : {"1", "2"}) {
        bool reported_whole = false;
        // Each pass lets one more allocation succeed, starting from none. The loop stops at the
        // first whole report, at any failed expectation, or after 1000 tries.
        for (std::size_t successes = 0; !reported_whole && !HasFailure() && successes < 1000; ++successes) {
            const e2e::ExeRun run = e2e::run_exe("out_of_memory_case_fixture", {"--test-threads", threads},
                                                 {{"FAILING_ALLOCATION", std::to_string(successes)}});
            const std::string context = threads + " threads, " + std::to_string(successes) + " allocations:\n";
            // Wherever the allocation fails, the run must still exit with 101 and count the case
            // as failed.
            EXPECT_EQ(run.code, 101u) << context << run.out << run.err;
            EXPECT_NE(run.out.find("\ntest result: FAILED. 0 passed; 1 failed; "), std::string::npos)
                << context << run.out;
            // Whole means both the case's own output and its check message made it into the
            // report.
            reported_whole = run.out.find("output of the case\n") != std::string::npos &&
                             run.out.find("check failed: ") != std::string::npos;
        }
        EXPECT_TRUE(reported_whole) << threads;
    }
}

TEST(FatalErrorE2eTest, ArgumentsThatAreNotUnicodeStopTheRunnerOnTheMainThread) {
    // POSIX arguments are bytes: an invalid byte. Windows arguments are
    // UTF-16: a lone surrogate, which the process layer passes on as its
    // three-byte form; each of those bytes is shown as U+FFFD.
    const std::string argument = platform::kWindows ? "pass\xED\xA0\x80" : "pass\xff";
    const std::string shown = platform::kWindows ? "pass\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" : "pass\xEF\xBF\xBD";
    // The bad text is passed as a positional argument. The runner stops before printing anything
    // to standard output.
    e2e::ExeRun run = fixture({argument});
    EXPECT_EQ(run.code, 101u);
    EXPECT_EQ(run.out, "");
    // The report names argument 1 and shows each bad byte as U+FFFD, from the main thread in
    // test_main.cpp.
    EXPECT_TRUE(std::regex_match(e2e::normalise(run.err),
                                 std::regex("\nthread 'main' \\(<TID>\\) panicked at runner/run/test_main\\.cpp:[0-9]+:[0-9]+:\n"
                                            "argument 1 of the command line is not valid Unicode: \"" + shown + "\"\n"
                                            "note: run with .*\n")))
        << run.err;
}

TEST(FatalErrorE2eTest, AClosedStandardOutputIsAnIoErrorNotASignal) {
    intake::CommandSpec command;
    command.program = e2e::bin("registry_fixture");
    command.add_args({"--exact", "sleeps"});
    // Removes the runner variables, the same ones the other helpers clear, so only the fixture's
    // own settings reach the child.
    for (const std::string& variable : e2e::kRunnerVariables) command.remove_env(variable);
    platform::Result<platform::Child> child = platform::spawn_child({command.program, command.args, {{"FIXTURE_SLEEP_MS", "300"}}, command.env_removed});
    ASSERT_TRUE(child.ok());
    // Both pipes are closed before the child writes, so its first write to standard output fails.
    // The sleeping case keeps it alive long enough for that.
    child->stdout_pipe().close();
    child->stdin_pipe().close();
    std::string err;
    // Standard error is read to its end before waiting, so a full pipe cannot block the child.
    ASSERT_TRUE(child->stderr_pipe().read_to_end(err).ok());
    EXPECT_EQ(*child->wait(), 101u);
    // The closed pipe is reported as an io error naming BrokenPipe, not as a death by signal.
    EXPECT_TRUE(e2e::is_os_error(err, "error: io error when listing tests: ", "BrokenPipe", "\n"));
}

TEST(FatalErrorE2eTest, WithNoStandardOutputAtAllEveryReportIsAnIoErrorAndTheLogTakesNoneOfIt) {
    // `new_alarm_intake >&-`: the log file must not take the free place of
    // standard output, and a report with nowhere to go is not a success.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::string log = platform::utf8_of(dir.path() / "run.log");
    // --logfile adds a deprecation warning just before the same error.
    const std::regex io_error("(warning: `--logfile` is deprecated)?error: io error when listing tests: "
                              "os error [0-9]+ \\([A-Za-z]+\\): [^\n]*\n");
    // The log may hold only "test name" and "ok name" lines, possibly none, so none of the error
    // text went into it.
    const std::regex log_lines("((test|ok) [a-z_]+\n)*");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"},
             {"--list"},
             {"--exact", "stdin_body_accepted"},
             {"--logfile", log, "--list"},
             {"--logfile", log, "--test-threads", "1", "--exact", "stdin_body_accepted"},
         }) {
        SCOPED_TRACE(args.back());
        platform::ChildSpec spec{e2e::bin("new_alarm_intake"), args, {}, e2e::kRunnerVariables};
        // The child starts with no standard output at all, not a closed pipe.
        spec.stdout_closed = true;
        e2e::ExeRun run = e2e::run_spec(spec);
        EXPECT_EQ(run.code, 101u);
        EXPECT_TRUE(std::regex_match(run.err, io_error)) << run.err;
        // Only the --logfile rows have a log to check.
        if (args.front() == "--logfile") {
            EXPECT_TRUE(std::regex_match(e2e::read_text(platform::path_from_utf8(log)), log_lines));
        }
    }
}

}  // namespace
