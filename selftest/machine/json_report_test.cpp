// The JSON event stream, driven through JsonReport the way the run loop and
// the listing drive it.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runner/machine/json_report.hpp"
#include "selftest/common/report_fixtures.hpp"
#include "selftest/machine/json_check.hpp"

namespace {

using namespace std::chrono_literals;
using runner::CompletedCase;
using runner::JsonReport;
using selftest::completed;
using selftest::suite_entries;
using selftest::RecordingStream;

// Every write is one whole line that parses as a JSON object, and each is
// flushed at once.
void expect_whole_json_lines(const RecordingStream& out) {
    // Equal counts of flushes and writes mean one flush for each write.
    EXPECT_EQ(out.flushes, static_cast<int>(out.writes.size()));
    for (const std::string& line : out.writes) {
        // parse_json_line accepts one line ending in its single line feed and holding an object,
        // so an event split over writes, or two events in one write, fails here.
        EXPECT_TRUE(selftest::parse_json_line(line)) << "not one JSON line: " << line;
    }
}

// play_run drives the report through a whole run with the given cases, and its value is true when
// no case failed. A "started" line puts event before name, while a result line puts name before
// event.
TEST(JsonRun, ThreePassingCasesOnOneThread) {
    RecordingStream out;
    JsonReport report(out);
    std::vector<CompletedCase> cases;
    for (const runner::TestEntry& entry : suite_entries()) cases.push_back(completed(entry, runner::Passed{}));

    const platform::Result<bool> ok = selftest::play_run(report, cases);

    ASSERT_TRUE(ok);
    EXPECT_TRUE(*ok);
    EXPECT_EQ(out.text(),
              R"({ "type": "suite", "event": "started", "test_count": 3 }
{ "type": "test", "event": "started", "name": "message_file_body_accepted" }
{ "type": "test", "name": "message_file_body_accepted", "event": "ok" }
{ "type": "test", "event": "started", "name": "positional_mangled_body_rejected" }
{ "type": "test", "name": "positional_mangled_body_rejected", "event": "ok" }
{ "type": "test", "event": "started", "name": "stdin_body_accepted" }
{ "type": "test", "name": "stdin_body_accepted", "event": "ok" }
{ "type": "suite", "event": "ok", "passed": 3, "failed": 0, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": 0.52 }
)");
    // Eight writes: one for the suite start, two for each of the three cases, and one for the
    // suite end.
    EXPECT_EQ(out.writes.size(), 8u);
    expect_whole_json_lines(out);
}

// Only two of the three entries are played, and filtered_run(1) counts one as filtered out, so
// test_count is 2 and filtered_out is 1. The failed case's output appears as stdout, with the
// path's backslash and each line feed escaped. The passing case's "scheduled\n" does not appear.
TEST(JsonRun, FailedCaseCarriesItsFailureReport) {
    RecordingStream out;
    JsonReport report(out);
    const std::vector<runner::TestEntry> entries = suite_entries();
    const std::vector<CompletedCase> cases = {
        completed(entries[1], runner::Failed{}, std::string(selftest::kFailureReport)),
        completed(entries[2], runner::Passed{}, "scheduled\n"),
    };

    const platform::Result<bool> ok = selftest::play_run(report, cases, selftest::filtered_run(1));

    ASSERT_TRUE(ok);
    // The Result holds no error, since every write worked, while its value is false because a case
    // failed.
    EXPECT_FALSE(*ok);
    EXPECT_EQ(out.text(),
              R"({ "type": "suite", "event": "started", "test_count": 2 }
{ "type": "test", "event": "started", "name": "positional_mangled_body_rejected" }
{ "type": "test", "name": "positional_mangled_body_rejected", "event": "failed", "stdout": "\nthread 'positional_mangled_body_rejected' (4242) panicked at tests\\new_alarm_intake.cpp:117:9:\nexpected non-zero exit; stderr=NEW-ALARM-SCHEDULED\n\nnote: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n" }
{ "type": "test", "event": "started", "name": "stdin_body_accepted" }
{ "type": "test", "name": "stdin_body_accepted", "event": "ok" }
{ "type": "suite", "event": "failed", "passed": 1, "failed": 1, "ignored": 0, "measured": 0, "filtered_out": 1, "exec_time": 0.52 }
)");
    expect_whole_json_lines(out);
    // The member reads back as the captured bytes.
    const auto line = selftest::parse_json_line(out.writes[2]);
    ASSERT_TRUE(line);
    // Decoding the stdout member must give back the captured bytes exactly, so the escaping loses
    // nothing.
    EXPECT_EQ(line->member("stdout")->text, selftest::kFailureReport);
}

// case_result is called on its own, with a tally set for each case. Passing output appears only
// when show_output is set, while failed and timed-out output appears either way. Empty output
// gives no stdout member. Members come in the order event, exec_time, stdout, then message or
// reason, and a whole 2 s is written as "2".
TEST(JsonRun, ResultMembersFollowOutcomeOutputAndTimes) {
    runner::TestEntry entry = suite_entries()[2];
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
        // Each case gets a fresh stream and report, so the text holds only this one result line.
        ASSERT_TRUE(report.case_result(c.done, tally));
        EXPECT_EQ(out.text(), std::string(head) + std::string(c.rest) + "\n") << c.what;
        expect_whole_json_lines(out);
    }
}

// A benchmark line has type "bench". A deviation of 12.0 is written "12", and an infinite median
// is written null, since JSON has no infinity. A mb_per_s of 0 is left out. The {} argument passes
// a default tally.
TEST(JsonRun, BenchmarkResultShowsItsFigures) {
    RecordingStream out;
    JsonReport report(out);
    runner::TestEntry entry = suite_entries()[0];
    ASSERT_TRUE(report.case_result(completed(entry, runner::BenchmarkResult{1234.5, 12.0, 40}), {}));
    ASSERT_TRUE(report.case_result(completed(entry, runner::BenchmarkResult{std::numeric_limits<double>::infinity(), 0.25, 0}), {}));
    EXPECT_EQ(out.text(),
              R"({ "type": "bench", "name": "message_file_body_accepted", "median": 1234.5, "deviation": 12, "mb_per_s": 40 }
{ "type": "bench", "name": "message_file_body_accepted", "median": null, "deviation": 0.25 }
)");
    expect_whole_json_lines(out);
}

// shuffle_seed appears only when a seed is given, and the largest 64-bit seed is written in full,
// with no rounding.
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

// The notice has event "timeout" and carries only the name.
TEST(JsonRun, LongRunningNotice) {
    RecordingStream out;
    JsonReport report(out);
    ASSERT_TRUE(report.case_long_running(suite_entries()[2]));
    EXPECT_EQ(out.text(), "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"stdin_body_accepted\" }\n");
}

// Lists the entries in order through the report, counting them in the tally
// as the listing does.
void list_all(JsonReport& report, const std::vector<runner::TestEntry>& entries) {
    runner::ListTally tally;
    ASSERT_TRUE(report.list_start());
    for (const runner::TestEntry& entry : entries) {
        tally.record(entry);
        ASSERT_TRUE(report.list_entry(entry, entry.kind_word()));
    }
    ASSERT_TRUE(report.list_finish(tally));
}

// The last four members of a discovered line: where the entry's name stands.
std::string position_members(const runner::TestEntry& entry) {
    // The position members, in the order the report writes them. In the expected lines, end_col is
    // start_col plus the name's length, e.g. "a_bench" runs from column 6 to 13.
    return "\"start_line\": " + std::to_string(entry.start_line) + ", \"start_col\": " + std::to_string(entry.start_col) +
           ", \"end_line\": " + std::to_string(entry.end_line) + ", \"end_col\": " + std::to_string(entry.end_col);
}

// Every discovered line carries ignore and ignore_message even when the entry is not ignored, and
// the source path has its backslash escaped.
TEST(JsonListing, ListsEntriesWithTheirPositions) {
    RecordingStream out;
    JsonReport report(out);
    list_all(report, suite_entries());
    std::string expected = "{ \"type\": \"suite\", \"event\": \"discovery\" }\n";
    for (const runner::TestEntry& entry : suite_entries()) {
        expected += R"({ "type": "test", "event": "discovered", "name": ")" + std::string(entry.name) +
                    R"(", "ignore": false, "ignore_message": "", "source_path": "tests\\new_alarm_intake.cpp", )" +
                    position_members(entry) + " }\n";
    }
    expected += R"({ "type": "suite", "event": "completed", "tests": 3, "benchmarks": 0, "total": 3, "ignored": 0 })"
                "\n";
    EXPECT_EQ(out.text(), expected);
    expect_whole_json_lines(out);
}

// Giving an entry a body that takes a Bencher makes the listing report it with type "benchmark".
runner::BodyResult bench_body(runner::Bencher&) { return std::nullopt; }

// Both ignored entries count under ignored, while tests and benchmarks are split by kind: 2 tests
// and 1 benchmark, 3 in all. The quotes in the ignore message come out escaped.
TEST(JsonListing, IgnoredEntriesAndBenchmarksAreCounted) {
    runner::TestEntry ignored_bench = selftest::intake_entry("a_bench", 3, 6);
    ignored_bench.body = &bench_body;
    ignored_bench.ignore = true;
    ignored_bench.ignore_message = "slow \"on\" CI";
    runner::TestEntry ignored_test = selftest::intake_entry("b_test", 4, 6);
    ignored_test.ignore = true;
    RecordingStream out;
    JsonReport report(out);
    list_all(report, {ignored_bench, ignored_test, selftest::kStdin});
    // Five writes: the discovery line, one for each entry, and the completed line.
    ASSERT_EQ(out.writes.size(), 5u);
    EXPECT_EQ(out.writes[1],
              R"({ "type": "benchmark", "event": "discovered", "name": "a_bench", "ignore": true, "ignore_message": "slow \"on\" CI", "source_path": "tests\\new_alarm_intake.cpp", "start_line": 3, "start_col": 6, "end_line": 3, "end_col": 13 })"
              "\n");
    EXPECT_EQ(out.writes[2],
              R"({ "type": "test", "event": "discovered", "name": "b_test", "ignore": true, "ignore_message": "", "source_path": "tests\\new_alarm_intake.cpp", "start_line": 4, "start_col": 6, "end_line": 4, "end_col": 12 })"
              "\n");
    EXPECT_EQ(out.writes[4],
              R"({ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 1, "total": 3, "ignored": 2 })"
              "\n");
}

TEST(JsonRun, WriteErrorStopsTheReport) {
    // In the expected text, the first write goes through and the next is refused with broken_pipe.
    selftest::FailingStream out(2);
    JsonReport report(out);
    ASSERT_TRUE(report.run_start(3, std::nullopt));
    const runner::IoStatus refused = report.case_start(suite_entries()[0]);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, std::errc::broken_pipe);
    // After the refusal, run_finish returns the same error and writes nothing, so only the start
    // line stays in the stream.
    const platform::Result<bool> finished = report.run_finish({});
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().code, std::errc::broken_pipe);
    EXPECT_EQ(out.text(), "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n");
}

}  // namespace
