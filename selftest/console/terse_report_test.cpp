/*
 * Tests TerseReport's layout. Each result is one character on a progress line, which a running
 * count closes, and failures stand on lines of their own. After the progress output come the
 * failure output sections, the summary and notes. run_succeeded and summary come from the console
 * fixtures and drive a whole run. The local helpers build a report without colour sequences and a
 * list of identical passing cases.
 */
#include "runner/console/terse_report.hpp"

#include <gtest/gtest.h>

#include "selftest/console/console_fixtures.hpp"

namespace runner::testing {
namespace {

// Default settings unless a test passes its own, and never a colour entry.
TerseReport terse(StringStream& out, ConsoleSettings settings = {}) {
    return TerseReport(Terminal(out, std::nullopt), std::move(settings));
}

// n copies of the same passing stdin case.
std::vector<CompletedCase> passes(std::size_t n) { return std::vector<CompletedCase>(n, completed(kStdin, Passed{})); }

TEST(TerseReport, FullLineHolds87Characters) {
    StringStream out;
    TerseReport report = terse(out);
    // 175 cases make two full lines of 87 and a single leftover. The ignored case at index 3 shows
    // as "i" on the first line. The counts after each full line include it, giving 87/175 and then
    // 174/175. The summary still lists it as ignored, with 174 passed.
    std::vector<CompletedCase> cases = passes(87 + 87 + 1);
    cases[3] = completed(kStdin, Ignored{});
    EXPECT_TRUE(run_succeeded(report, cases));
    const std::string line = std::string(3, '.') + "i" + std::string(83, '.');
    EXPECT_EQ(out.text(), "\nrunning 175 tests\n" + line + " 87/175\n" + std::string(87, '.') + " 174/175\n" + "." +
                              summary("ok", 174, 0, 1));
}

TEST(TerseReport, FailuresStandOnLinesOfTheirOwn) {
    StringStream out;
    TerseReport report = terse(out);
    std::vector<CompletedCase> cases = passes(5);
    cases.push_back(completed(kMessageFile, Failed{}));
    cases.push_back(completed(kStdin, Passed{}));
    cases.push_back(completed(kMessageFile, TimeLimitExceeded{}));
    cases.push_back(completed(kPositional, FailedWithMessage{"no"}));
    // Five dots get closed by " 5/9" before the first failure line, and the pass after it shows as
    // ". 7/9", counting the failed case. The time-limit and message failures follow with no marker
    // between them. Only the case with output, "note: no", gets a stdout section. The name list
    // omits the time-limit case, yet all three count as failed.
    EXPECT_FALSE(run_succeeded(report, cases));
    EXPECT_EQ(out.text(),
              "\nrunning 9 tests\n"
              "..... 5/9\n"
              "message_file_body_accepted --- FAILED\n"
              ". 7/9\n"
              "message_file_body_accepted --- FAILED\n"
              "positional_mangled_body_rejected --- FAILED\n"
              "\nfailures:\n"
              "\n---- positional_mangled_body_rejected stdout ----\nnote: no\n"
              "\nfailures:\n"
              "    message_file_body_accepted\n"
              "    positional_mangled_body_rejected\n" +
                  summary("FAILED", 6, 3));
}

// A failure as the very first result gets no progress marker.
TEST(TerseReport, OnlyTimeLimitFailuresLeaveTheFailuresSectionEmpty) {
    StringStream out;
    TerseReport report = terse(out);
    EXPECT_FALSE(run_succeeded(report, {completed(kStdin, TimeLimitExceeded{}, "slow\n", std::chrono::seconds(2))}));
    // The time-limit case's output "slow\n" appears nowhere, and its name is missing from the
    // list. Both "failures:" headings are still written, with nothing under them.
    EXPECT_EQ(out.text(), "\nrunning 1 test\nstdin_body_accepted --- FAILED\n\nfailures:\n\nfailures:\n" +
                              summary("FAILED", 0, 1));
}

TEST(TerseReport, SingleIgnoredCaseWithMessageGetsANote) {
    TestEntry ignored = intake_entry("slow_case");
    ignored.ignore = true;
    ignored.ignore_message = "needs a network";

    StringStream out;
    TerseReport report = terse(out);
    // A lone ignored case with a message gets a note naming the case and its message after the
    // summary.
    EXPECT_TRUE(run_succeeded(report, {completed(ignored, Ignored{})}, filtered_run(2, true)));
    EXPECT_EQ(out.text(), "\nrunning 1 test\ni\nsuccesses:\n\nsuccesses:\n" + summary("ok", 0, 0, 1, 2) +
                              "test: slow_case, ignore_message: needs a network\n\n");

    // Two cases, or one without a message: no note.
    TestEntry bare = ignored;
    bare.ignore_message.reset();
    // Neither a message-less ignore nor an ignore alongside a pass may produce the note.
    for (std::vector<CompletedCase> cases : {std::vector{completed(bare, Ignored{})},
                                             std::vector{completed(ignored, Ignored{}), completed(kStdin, Passed{})}}) {
        StringStream other;
        TerseReport again = terse(other);
        EXPECT_TRUE(run_succeeded(again, cases));
        EXPECT_EQ(other.text().find("ignore_message"), std::string::npos) << other.text();
    }
}

TEST(TerseReport, BenchmarksAndLongRunningNoticeLeaveCountersAlone) {
    const TestEntry bench = bench_entry("parse");
    StringStream out;
    TerseReport report = terse(out, settings(false, 6));
    ASSERT_TRUE(report.run_start(4, std::nullopt));
    ASSERT_TRUE(report.case_result(completed(kStdin, Passed{}), RunTally{}));
    ASSERT_TRUE(report.case_long_running(kMessageFile));
    ASSERT_TRUE(report.case_start(bench));
    ASSERT_TRUE(report.case_result(completed(bench, BenchmarkResult{10, 1, 0}), RunTally{}));
    ASSERT_TRUE(report.case_start(kStdin));  // a test's name never shows in this format
    ASSERT_TRUE(report.case_result(completed(kPositional, Failed{}), RunTally{}));
    // The long-running notice and the benchmark's full line break into the progress line without
    // advancing the count. So the marker reads " 1/4" after one pass, and case_start of a plain
    // test writes nothing.
    EXPECT_EQ(out.text(),
              "\nrunning 4 tests\n"
              ".test message_file_body_accepted has been running for over 60 seconds\n"
              "test parse  ... bench:          10.00 ns/iter (+/- 1.00)\n"
              " 1/4\n"
              "positional_mangled_body_rejected --- FAILED\n");

    StringStream multi;
    TerseReport threads = terse(multi, settings(false, 6, true));
    ASSERT_TRUE(threads.case_start(bench));
    ASSERT_TRUE(threads.case_result(completed(bench, BenchmarkResult{10, 1, 0}), RunTally{}));
    // With the third settings argument set, the benchmark line comes out the same.
    EXPECT_EQ(multi.text(), "test parse  ... bench:          10.00 ns/iter (+/- 1.00)\n");
}

TEST(TerseReport, NeverShowsTimes) {
    TimingOptions times;
    StringStream out;
    TerseReport report = terse(out, settings(false, 0, false, times));
    // Even with timing options set, a five-second pass is just a dot.
    ASSERT_TRUE(report.case_result(completed(kStdin, Passed{}, "", std::chrono::seconds(5)), RunTally{}));
    EXPECT_EQ(out.text(), ".");
}

TEST(TerseReport, ListingIsEntryLinesOnly) {
    StringStream out;
    TerseReport report = terse(out);
    ASSERT_TRUE(report.list_start());
    ASSERT_TRUE(report.list_entry(kStdin, "test"));
    ASSERT_TRUE(report.list_entry(bench_entry("parse"), "benchmark"));
    ASSERT_TRUE(report.list_finish(list_tally(1, 1)));
    // list_start and list_finish write nothing; each entry is "name: kind".
    EXPECT_EQ(out.text(), "stdin_body_accepted: test\nparse: benchmark\n");
}

}  // namespace
}  // namespace runner::testing
