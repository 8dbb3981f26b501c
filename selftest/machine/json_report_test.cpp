// The JSON event stream, driven through JsonReport the way the run loop and
// the listing drive it.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runner/machine/json_report.hpp"
#include "selftest/machine/json_check.hpp"
#include "selftest/machine/report_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using runner::CompletedCase;
using runner::JsonReport;
using selftest::completed;
using selftest::intake_entries;
using selftest::normalise_run_time;
using selftest::RecordingStream;

// Every write is one whole line that parses as a JSON object, and each is
// flushed at once.
void expect_whole_json_lines(const RecordingStream& out) {
    EXPECT_EQ(out.flushes, static_cast<int>(out.writes.size()));
    for (const std::string& line : out.writes) {
        EXPECT_TRUE(selftest::parse_json_line(line)) << "not one JSON line: " << line;
    }
}

TEST(JsonRun, ThreePassingCasesOnOneThread) {
    RecordingStream out;
    JsonReport report(out);
    std::vector<CompletedCase> cases;
    for (const runner::TestEntry& entry : intake_entries()) cases.push_back(completed(entry, runner::Passed{}));

    const platform::Result<bool> ok = selftest::play_run(report, cases);

    ASSERT_TRUE(ok);
    EXPECT_TRUE(*ok);
    EXPECT_EQ(normalise_run_time(out.text()),
              R"({ "type": "suite", "event": "started", "test_count": 3 }
{ "type": "test", "event": "started", "name": "message_file_body_accepted" }
{ "type": "test", "name": "message_file_body_accepted", "event": "ok" }
{ "type": "test", "event": "started", "name": "positional_mangled_body_rejected" }
{ "type": "test", "name": "positional_mangled_body_rejected", "event": "ok" }
{ "type": "test", "event": "started", "name": "stdin_body_accepted" }
{ "type": "test", "name": "stdin_body_accepted", "event": "ok" }
{ "type": "suite", "event": "ok", "passed": 3, "failed": 0, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": <elapsed> }
)");
    EXPECT_EQ(out.writes.size(), 8u);
    expect_whole_json_lines(out);
}

TEST(JsonRun, FailedCaseCarriesItsFailureReport) {
    RecordingStream out;
    JsonReport report(out);
    const std::vector<runner::TestEntry> entries = intake_entries();
    const std::vector<CompletedCase> cases = {
        completed(entries[1], runner::Failed{}, std::string(selftest::kFailureReport)),
        completed(entries[2], runner::Passed{}, "scheduled\n"),
    };

    selftest::RunSettings settings;
    settings.filtered_out = 1;
    const platform::Result<bool> ok = selftest::play_run(report, cases, settings);

    ASSERT_TRUE(ok);
    EXPECT_FALSE(*ok);
    EXPECT_EQ(normalise_run_time(out.text()),
              R"({ "type": "suite", "event": "started", "test_count": 2 }
{ "type": "test", "event": "started", "name": "positional_mangled_body_rejected" }
{ "type": "test", "name": "positional_mangled_body_rejected", "event": "failed", "stdout": "\nthread 'positional_mangled_body_rejected' (4242) panicked at tests\\new_alarm_intake.cpp:117:9:\nexpected non-zero exit; stderr=NEW-ALARM-SCHEDULED\n\nnote: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n" }
{ "type": "test", "event": "started", "name": "stdin_body_accepted" }
{ "type": "test", "name": "stdin_body_accepted", "event": "ok" }
{ "type": "suite", "event": "failed", "passed": 1, "failed": 1, "ignored": 0, "measured": 0, "filtered_out": 1, "exec_time": <elapsed> }
)");
    expect_whole_json_lines(out);
    // The member reads back as the captured bytes.
    const auto line = selftest::parse_json_line(out.writes[2]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->member("stdout")->text, selftest::kFailureReport);
}

TEST(JsonRun, ResultMembersFollowOutcomeOutputAndTimes) {
    runner::TestEntry entry = intake_entries()[2];
    runner::TestEntry ignored_with_message = entry;
    ignored_with_message.ignore_message = "needs a Windows host";
    const std::string_view head = R"({ "type": "test", "name": "stdin_body_accepted", )";
    const struct {
        const char* what;
        CompletedCase done;
        bool show_output;
        std::string_view rest;
    } cases[] = {
        {"passing output hidden", completed(entry, runner::Passed{}, "hello\n"), false, R"("event": "ok" })"},
        {"passing output shown", completed(entry, runner::Passed{}, "hello\n"), true,
         R"("event": "ok", "stdout": "hello\n" })"},
        {"nothing printed", completed(entry, runner::Passed{}), true, R"("event": "ok" })"},
        {"time before output", completed(entry, runner::Passed{}, "hello\n", 512ms), true,
         R"("event": "ok", "exec_time": 0.512, "stdout": "hello\n" })"},
        {"failed, silent", completed(entry, runner::Failed{}, "", 1500ms), false,
         R"("event": "failed", "exec_time": 1.5 })"},
        {"failed with message",
         completed(entry, runner::FailedWithMessage{"test did not panic as expected at tests\\new_alarm_intake.cpp:42:4"},
                   "x", 2s),
         false,
         R"("event": "failed", "exec_time": 2, "stdout": "x", "message": "test did not panic as expected at tests\\new_alarm_intake.cpp:42:4" })"},
        {"ignored", completed(entry, runner::Ignored{}), true, R"("event": "ignored" })"},
        {"ignored with message", completed(ignored_with_message, runner::Ignored{}), true,
         R"("event": "ignored", "message": "needs a Windows host" })"},
        {"time limit", completed(entry, runner::TimeLimitExceeded{}, "slow\n", 121s), false,
         R"("event": "failed", "exec_time": 121, "stdout": "slow\n", "reason": "time limit exceeded" })"},
    };
    for (const auto& c : cases) {
        RecordingStream out;
        JsonReport report(out);
        runner::RunTally tally;
        tally.show_output = c.show_output;
        ASSERT_TRUE(report.case_result(c.done, tally));
        EXPECT_EQ(out.text(), std::string(head) + std::string(c.rest) + "\n") << c.what;
        expect_whole_json_lines(out);
    }
}

TEST(JsonRun, BenchmarkResultShowsItsFigures) {
    RecordingStream out;
    JsonReport report(out);
    runner::TestEntry entry = intake_entries()[0];
    ASSERT_TRUE(report.case_result(completed(entry, runner::BenchmarkResult{1234.5, 12.0, 40}), {}));
    ASSERT_TRUE(report.case_result(completed(entry, runner::BenchmarkResult{std::numeric_limits<double>::infinity(), 0.25, 0}), {}));
    EXPECT_EQ(out.text(),
              R"({ "type": "bench", "name": "message_file_body_accepted", "median": 1234.5, "deviation": 12, "mb_per_s": 40 }
{ "type": "bench", "name": "message_file_body_accepted", "median": null, "deviation": 0.25 }
)");
    expect_whole_json_lines(out);
}

TEST(JsonRun, StartedLineNamesTheSeedOnlyWhenShuffled) {
    const struct {
        std::optional<std::uint64_t> seed;
        std::string_view expected;
    } cases[] = {
        {std::nullopt, "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n"},
        {7, "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3, \"shuffle_seed\": 7 }\n"},
        {18446744073709551615u,
         "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3, \"shuffle_seed\": 18446744073709551615 }\n"},
    };
    for (const auto& c : cases) {
        RecordingStream out;
        JsonReport report(out);
        ASSERT_TRUE(report.run_start(3, c.seed));
        EXPECT_EQ(out.text(), c.expected);
    }
}

TEST(JsonRun, LongRunningNotice) {
    RecordingStream out;
    JsonReport report(out);
    ASSERT_TRUE(report.case_long_running(intake_entries()[2]));
    EXPECT_EQ(out.text(), "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"stdin_body_accepted\" }\n");
}

TEST(JsonListing, ListsEntriesWithTheirPositions) {
    RecordingStream out;
    JsonReport report(out);
    runner::ListTally tally;
    ASSERT_TRUE(report.list_start());
    for (const runner::TestEntry& entry : intake_entries()) {
        ++tally.tests;
        ASSERT_TRUE(report.list_entry(entry, entry.kind_word()));
    }
    ASSERT_TRUE(report.list_finish(tally));
    EXPECT_EQ(out.text(), R"({ "type": "suite", "event": "discovery" }
{ "type": "test", "event": "discovered", "name": "message_file_body_accepted", "ignore": false, "ignore_message": "", "source_path": "tests\\new_alarm_intake.cpp", "start_line": 67, "start_col": 4, "end_line": 67, "end_col": 30 }
{ "type": "test", "event": "discovered", "name": "positional_mangled_body_rejected", "ignore": false, "ignore_message": "", "source_path": "tests\\new_alarm_intake.cpp", "start_line": 98, "start_col": 4, "end_line": 98, "end_col": 36 }
{ "type": "test", "event": "discovered", "name": "stdin_body_accepted", "ignore": false, "ignore_message": "", "source_path": "tests\\new_alarm_intake.cpp", "start_line": 42, "start_col": 4, "end_line": 42, "end_col": 23 }
{ "type": "suite", "event": "completed", "tests": 3, "benchmarks": 0, "total": 3, "ignored": 0 }
)");
    expect_whole_json_lines(out);
}

TEST(JsonListing, IgnoredEntriesAndBenchmarksAreCounted) {
    RecordingStream out;
    JsonReport report(out);
    runner::TestEntry entry = intake_entries()[0];
    entry.ignore = true;
    entry.ignore_message = "slow \"on\" CI";
    ASSERT_TRUE(report.list_entry(entry, "benchmark"));
    runner::ListTally tally;
    tally.tests = 2;
    tally.benchmarks = 1;
    tally.ignored = 1;
    ASSERT_TRUE(report.list_finish(tally));
    EXPECT_EQ(out.text(), R"({ "type": "benchmark", "event": "discovered", "name": "message_file_body_accepted", "ignore": true, "ignore_message": "slow \"on\" CI", "source_path": "tests\\new_alarm_intake.cpp", "start_line": 67, "start_col": 4, "end_line": 67, "end_col": 30 }
{ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 1, "total": 3, "ignored": 1 }
)");
}

TEST(JsonRun, WriteErrorStopsTheReport) {
    selftest::FailingStream out(1);
    JsonReport report(out);
    ASSERT_TRUE(report.run_start(3, std::nullopt));
    const runner::IoStatus refused = report.case_start(intake_entries()[0]);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, std::errc::broken_pipe);
    const platform::Result<bool> finished = report.run_finish({});
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().code, std::errc::broken_pipe);
    EXPECT_EQ(out.text, "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n");
}

}  // namespace
