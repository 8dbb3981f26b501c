// A failing standard output stops every console operation at its first
// failed write.
#include <gtest/gtest.h>

#include <functional>

#include "runner/console/pretty_report.hpp"
#include "runner/console/terse_report.hpp"
#include "selftest/console/console_fixtures.hpp"

namespace runner::testing {
namespace {

// Builds a tally with show_output on, one pass with output, one plain failure with output and one
// time-limit failure. This gives run_finish enough to write that a stream failing on any of its
// first four writes still fails the call in both formats.
RunTally failed_tally() {
    RunTally tally;
    tally.show_output = true;
    tally.record(completed(kStdin, Passed{}, "out"));
    tally.record(completed(kPositional, Failed{}, "X\n"));
    tally.record(completed(kMessageFile, TimeLimitExceeded{}));
    return tally;
}

TEST(ReportErrors, RunFinishStopsAtTheFailedWrite) {
    const RunTally tally = failed_tally();
    for (bool terse : {false, true}) {
        // fail_at is the ordinal of the write that fails. For example, fail_at 3 lets two writes
        // through and breaks the third. The count of writes must then equal fail_at: the failing
        // write counts, and nothing follows it.
        for (std::size_t fail_at = 1; fail_at <= 4; ++fail_at) {
            FailingStream out(fail_at);
            std::unique_ptr<ReportFormatter> report;
            if (terse) {
                report = std::make_unique<TerseReport>(Terminal(out, terminfo::TerminalColors{}), settings(true));
            } else {
                report = std::make_unique<PrettyReport>(Terminal(out, terminfo::TerminalColors{}), settings(true));
            }
            platform::Result<bool> finish = report->run_finish(tally);
            ASSERT_FALSE(finish.ok()) << "terse " << terse << " fail_at " << fail_at;
            // The error reaches the caller as the stream reported it, as broken_pipe, not as a
            // generic failure.
            EXPECT_EQ(finish.error().code, std::errc::broken_pipe);
            EXPECT_EQ(out.writes(), fail_at) << "terse " << terse << ": nothing is written after the error";
        }
    }
}

// Every operation's return value carries a write error instead of swallowing it; only case_result
// gets a terse check, since its progress marker adds a second write.
TEST(ReportErrors, CaseOperationsReturnTheError) {
    const TestEntry entry = kStdin;
    const CompletedCase failed = completed(entry, Failed{});
    const CompletedCase passed = completed(entry, Passed{});
    const RunTally tally;
    using Operation = std::function<IoStatus(ReportFormatter&)>;
    const Operation operations[] = {
        [](ReportFormatter& r) { return r.run_start(3, std::nullopt); },
        [&](ReportFormatter& r) { return r.case_start(entry); },
        [&](ReportFormatter& r) { return r.case_long_running(entry); },
        [&](ReportFormatter& r) { return r.case_result(failed, tally); },
        [&](ReportFormatter& r) { return r.case_result(passed, tally); },
        [&](ReportFormatter& r) { return r.list_entry(entry, "test"); },
        [](ReportFormatter& r) { return r.list_finish(ListTally{}); },
    };
    // Each operation gets a fresh PrettyReport whose stream fails its very first write. The
    // operation must return a false status after exactly that one attempt.
    for (const Operation& operation : operations) {
        FailingStream pretty_out(1);
        PrettyReport pretty(Terminal(pretty_out, std::nullopt), {});
        EXPECT_FALSE(operation(pretty));
        EXPECT_EQ(pretty_out.writes(), 1u);
    }
    // The terse failure line's progress marker fails before the line.
    FailingStream out(2);
    TerseReport terse(Terminal(out, std::nullopt), {});
    // The passing case writes its "." as write one, which succeeds.
    ASSERT_TRUE(terse.case_result(passed, tally));
    EXPECT_FALSE(terse.case_result(failed, tally));
    // The failed write adds nothing to the text, so only the first case's dot is left.
    EXPECT_EQ(out.text(), ".");
    EXPECT_EQ(out.writes(), 2u);
}

}  // namespace
}  // namespace runner::testing
