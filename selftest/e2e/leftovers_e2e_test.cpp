// Nothing left behind: however the suite ends while cases still run (an
// output that fails, fail-fast, a request to terminate, a nimbrel past its
// deadline or one that leaves a process holding its output), no isolated
// home stays and no nimbrel, nor any process it started, still runs. Each
// round ends the suite in the state it names, reached through a barrier;
// the stress variant (selftest/slow) repeats them many times.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/failure_blocks.hpp"
#include "selftest/e2e/leftovers_fixture.hpp"

namespace {

using e2e::EndComes;
using e2e::LeftoversTest;

// A few rounds of each: a fault that shows one time in a few still shows.
const int kRounds = platform::kWindows ? 2 : 5;

TEST_F(LeftoversTest, AnOutputThatFailsMidRun) {
    for (int round = 0; round < kRounds; ++round) {
        if (!output_fails_mid_run(round, EndComes::OnceOthersLinger)) break;
    }
}

TEST_F(LeftoversTest, FailFastWithCasesStillRunning) {
    for (int round = 0; round < kRounds; ++round) {
        if (!fail_fast_with_cases_running(round, EndComes::OnceOthersLinger)) break;
    }
}

const std::vector<std::string> kCases = {"message_file_body_accepted", "positional_mangled_body_rejected",
                                         "stdin_body_accepted"};

// The run failed, and each of its cases with this message.
void expect_every_case_failed_with(const e2e::ExeRun& run, const std::string& message) {
    EXPECT_EQ(run.code, 101u) << run.err;
    for (const std::string& name : kCases) {
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, name);
        ASSERT_TRUE(failure) << name << "\n" << run.out;
        EXPECT_EQ(failure->message, message) << name;
    }
}

TEST_F(LeftoversTest, ANimbrelPastItsDeadlineIsEndedWithItsHelper) {
    // Every nimbrel sleeps with a helper it started; a deadline ends both.
    // Time for both to start first: a Windows process may take seconds to
    // start under emulation on a busy machine.
    const std::string seconds = platform::kWindows ? "15" : "3";
    e2e::ExeRun run = run_suite({"--test-threads", "3"}, "hang", {{"TESTRUN_CHILD_TIMEOUT", seconds}});
    expect_every_case_failed_with(run, "`" + e2e::bin("fake_nimbrel") + "` ran past its deadline of " + seconds +
                                        " s (TESTRUN_CHILD_TIMEOUT) and was ended with every process it started");
    EXPECT_EQ(lingering(), e2e::kAllLingering) << "three nimbrels and their helpers";
    EXPECT_TRUE(nothing_left(0));
}

TEST_F(LeftoversTest, AHelperThatHoldsTheOutputOfANimbrelThatExitedIsEnded) {
    // Each nimbrel accepts and exits at once, but the helper it leaves
    // holds its output open: the readers would wait for ever.
    e2e::ExeRun run = run_suite({"--test-threads", "3"}, "exit-leaving-helper", {{"TESTRUN_CHILD_TIMEOUT", "100"}});
    expect_every_case_failed_with(run, "`" + e2e::bin("fake_nimbrel") +
                                        "` exited, but a process it started still held its standard streams 2 s "
                                        "later; it was ended and the rest of the output left unread");
    EXPECT_EQ(lingering(), e2e::kAllLingering) << "three nimbrels and their helpers";
    EXPECT_TRUE(nothing_left(0));
}

TEST_F(LeftoversTest, AChildTimeoutThatIsNoNumberOfSecondsFailsEachCaseBeforeNimbrelStarts) {
    e2e::ExeRun run = run_suite({"--test-threads", "3"}, "linger", {{"TESTRUN_CHILD_TIMEOUT", "2m"}});
    expect_every_case_failed_with(run, "TESTRUN_CHILD_TIMEOUT is `2m`, should be a whole number of seconds (0 for no deadline)");
    EXPECT_EQ(lingering(), 0u);
    EXPECT_TRUE(nothing_left(0));
}

TEST_F(LeftoversTest, ARequestToTerminate) {
    if (platform::kWindows) {
        GTEST_SKIP() << "a console's Ctrl+C reaches only the processes sharing that console, which an emulated "
                        "test process does not have";
    }
    // Every signal sent to end a process ends the suite as it would have (a
    // core dump for QUIT and XCPU), once the suite has cleaned up.
    for (const e2e::TerminationRequest& request : e2e::kTerminationRequests) {
        SCOPED_TRACE(request.name);
        if (!request_to_terminate(0, request.name, request.signal_number)) break;
    }
}

TEST_F(LeftoversTest, ASignalTheSuiteWasStartedIgnoringStaysIgnored) {
    if (platform::kWindows) GTEST_SKIP() << "signals are POSIX";
    // As under nohup. Had the suite taken USR1, it would have ended with it
    // before TERM came.
    platform::Child suite = start_suite_after("trap '' USR1", {"--test-threads", "3"}, "linger");
    std::string err;
    std::thread err_reader([&] { (void)suite.stderr_pipe().read_to_end(err); });
    std::string out;
    std::thread out_reader([&] { (void)suite.stdout_pipe().read_to_end(out); });
    ASSERT_TRUE(all_cases_lingering()) << "three nimbrels and their helpers";
    for (const char* request : {"-USR1", "-TERM"}) {
        e2e::ExeRun kill = e2e::run_program("kill", {request, std::to_string(suite.id())});
        EXPECT_EQ(kill.code, 0u) << kill.err;
    }
    EXPECT_EQ(suite.wait().value_or(9999), 128u + 15u) << err;
    out_reader.join();
    err_reader.join();
    EXPECT_TRUE(nothing_left(0, e2e::kAllLingering));
}

}  // namespace
