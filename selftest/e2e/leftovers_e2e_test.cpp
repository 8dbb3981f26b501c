// Nothing left behind: however the suite ends while cases still run (an
// output that fails, fail-fast, a request to terminate, a nimbrel past its
// deadline or one that leaves a process holding its output), no isolated
// home stays and no nimbrel, nor any process it started, still runs. Each
// way out of the suite is tried many times: one lucky run proves nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/failure_blocks.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Runs of each kind: process starts cost far more under Windows emulation.
const int kRounds = platform::kWindows ? 15 : 100;

// A temporary directory for the suite's homes and one where each lingering
// nimbrel notes its process id.
class LeftoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace(std::move(intake::make_temp_dir()).value());
        pids_.emplace(std::move(intake::make_temp_dir()).value());
    }

    // The suite with misbehaving nimbrels, its output on pipes.
    platform::Child start_suite(std::vector<std::string> args, std::string mode, platform::EnvOverrides extra = {}) {
        platform::Result<platform::Child> child = platform::spawn_child(suite_spec(std::move(args), std::move(mode), std::move(extra)));
        EXPECT_TRUE(child.ok()) << child.error().describe();
        child->stdin_pipe().close();
        return std::move(child).value();
    }

    // The same, run to its end.
    e2e::ExeRun run_suite(std::vector<std::string> args, std::string mode, platform::EnvOverrides extra = {}) {
        return e2e::run_spec(suite_spec(std::move(args), std::move(mode), std::move(extra)));
    }

    platform::ChildSpec suite_spec(std::vector<std::string> args, std::string mode, platform::EnvOverrides extra) {
        platform::EnvOverrides env = e2e::temp_dir_env(temp_->path());
        env.emplace_back("TESTRUN_BIN_EXE_nimbrel", e2e::bin("fake_nimbrel"));
        env.emplace_back("FAKE_NIMBREL_MODE", std::move(mode));
        env.emplace_back("FAKE_NIMBREL_PIDS", platform::utf8_of(pids_->path()));
        // The suite ends with the threads of running cases never joined, on
        // purpose: a thread sanitizer must not count them as leaks.
        env.emplace_back("TSAN_OPTIONS", platform::get_env("TSAN_OPTIONS").value_or("") + " report_thread_leaks=0");
        env.insert(env.end(), extra.begin(), extra.end());
        return {selftest::built_program("new_alarm_intake"), std::move(args), std::move(env), e2e::kRunnerVariables};
    }

    // No home is left in the temporary directory and no nimbrel (or helper
    // of one) that noted itself still runs. A killed process takes a moment to go; the wait
    // only guards against a hang. False after the first leftover, which
    // ends the rounds.
    bool nothing_left(int round) {
        bool clean = fs::is_empty(temp_->path());
        EXPECT_TRUE(clean) << "a home is left, round " << round;
        for (const fs::directory_entry& noted : fs::directory_iterator(pids_->path())) {
            std::uint64_t pid = std::stoull(platform::utf8_of(noted.path().filename()));
            auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (platform::process_is_running(pid) && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            bool ended = !platform::process_is_running(pid);
            EXPECT_TRUE(ended) << "nimbrel " << pid << " still runs, round " << round;
            clean = clean && ended;
            fs::remove(noted.path());
        }
        return clean;
    }

    // The suite started through a shell that first runs `setup`, with no
    // core dump should a signal call for one. The shell becomes the suite:
    // same process id.
    platform::Child start_suite_after(std::string setup, std::vector<std::string> args, std::string mode) {
        platform::ChildSpec spec = suite_spec(std::move(args), std::move(mode), {});
        spec.args.insert(spec.args.begin(), {"-c", setup + "; ulimit -c 0; exec \"$0\" \"$@\"", platform::utf8_of(spec.program)});
        spec.program = "/bin/sh";
        platform::Result<platform::Child> child = platform::spawn_child(spec);
        EXPECT_TRUE(child.ok()) << child.error().describe();
        child->stdin_pipe().close();
        return std::move(child).value();
    }

    // Waits until every case holds its home, its nimbrel and its helper.
    bool all_cases_lingering() {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (lingering() < 6 && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lingering() == 6;
    }

    std::size_t lingering() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const fs::directory_entry& noted : fs::directory_iterator(pids_->path())) ++n;
        return n;
    }

    std::optional<intake::TempDirHandle> temp_;
    std::optional<intake::TempDirHandle> pids_;
};

TEST_F(LeftoversTest, AnOutputThatFailsMidRun) {
    // As `new_alarm_intake | head -c1`: the reader goes after the first byte,
    // and the next report, that of the case that fails first, cannot be written.
    for (int round = 0; round < kRounds; ++round) {
        platform::Child suite = start_suite({"--test-threads", "3"}, "linger-unless-positional");
        char first = 0;
        EXPECT_EQ(suite.stdout_pipe().read(&first, 1).value_or(0), 1u);
        suite.stdout_pipe().close();
        std::string err;
        (void)suite.stderr_pipe().read_to_end(err);
        EXPECT_EQ(suite.wait().value_or(9999), 101u) << err;
        EXPECT_TRUE(e2e::is_os_error(err, "error: io error when listing tests: ", "BrokenPipe", "\n"));
        if (!nothing_left(round)) break;
    }
}

TEST_F(LeftoversTest, FailFastWithCasesStillRunning) {
    for (int round = 0; round < kRounds; ++round) {
        platform::Child suite = start_suite({"-Zunstable-options", "--fail-fast", "--test-threads", "3"},
                                            "linger-unless-positional", {{"TESTRUN_ALLOW_UNSTABLE", "1"}});
        std::string out;
        std::string err;
        std::thread err_reader([&] { (void)suite.stderr_pipe().read_to_end(err); });
        (void)suite.stdout_pipe().read_to_end(out);
        err_reader.join();
        EXPECT_EQ(suite.wait().value_or(9999), 101u) << err;
        EXPECT_NE(out.find("test positional_mangled_body_rejected ... FAILED\n"), std::string::npos) << out;
        EXPECT_EQ(out.find(" ... ok"), std::string::npos) << "the lingering cases are never reported\n" << out;
        if (!nothing_left(round)) break;
    }
}

const std::vector<std::string> kCases = {"message_file_body_accepted", "positional_mangled_body_rejected",
                                         "stdin_body_accepted"};

TEST_F(LeftoversTest, ANimbrelPastItsDeadlineIsEndedWithItsHelper) {
    // Every nimbrel sleeps with a helper it started; a deadline ends both.
    // Time for both to start first: a Windows process may take seconds to
    // start under emulation on a busy machine.
    const std::string seconds = platform::kWindows ? "15" : "3";
    e2e::ExeRun run = run_suite({"--test-threads", "3"}, "hang", {{"TESTRUN_CHILD_TIMEOUT", seconds}});
    EXPECT_EQ(run.code, 101u) << run.err;
    for (const std::string& name : kCases) {
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, name);
        ASSERT_TRUE(failure) << name << "\n" << run.out;
        EXPECT_EQ(failure->message, "`" + e2e::bin("fake_nimbrel") + "` ran past its deadline of " + seconds +
                                        " s (TESTRUN_CHILD_TIMEOUT) and was ended with every process it started");
    }
    EXPECT_EQ(lingering(), 6u) << "three nimbrels and their helpers";
    EXPECT_TRUE(nothing_left(0));
}

TEST_F(LeftoversTest, AHelperThatHoldsTheOutputOfANimbrelThatExitedIsEnded) {
    // Each nimbrel accepts and exits at once, but the helper it leaves
    // holds its output open: the readers would wait for ever.
    e2e::ExeRun run = run_suite({"--test-threads", "3"}, "exit-leaving-helper", {{"TESTRUN_CHILD_TIMEOUT", "100"}});
    EXPECT_EQ(run.code, 101u) << run.err;
    for (const std::string& name : kCases) {
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, name);
        ASSERT_TRUE(failure) << name << "\n" << run.out;
        EXPECT_EQ(failure->message, "`" + e2e::bin("fake_nimbrel") +
                                        "` exited, but a process it started still held its standard streams 2 s "
                                        "later; it was ended and the rest of the output left unread");
    }
    EXPECT_EQ(lingering(), 6u) << "three nimbrels and their helpers";
    EXPECT_TRUE(nothing_left(0));
}

TEST_F(LeftoversTest, AChildTimeoutThatIsNoNumberOfSecondsFailsEachCaseBeforeNimbrelStarts) {
    e2e::ExeRun run = run_suite({"--test-threads", "3"}, "linger", {{"TESTRUN_CHILD_TIMEOUT", "2m"}});
    EXPECT_EQ(run.code, 101u) << run.err;
    for (const std::string& name : kCases) {
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, name);
        ASSERT_TRUE(failure) << name << "\n" << run.out;
        EXPECT_EQ(failure->message, "TESTRUN_CHILD_TIMEOUT is `2m`, should be a whole number of seconds (0 for no deadline)");
    }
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
    struct Request {
        const char* name;
        std::uint32_t signal_number;
        int rounds;
    };
    const Request requests[] = {
        {"INT", 2, kRounds / 10},  {"TERM", 15, kRounds / 10}, {"HUP", 1, kRounds / 10}, {"QUIT", 3, 3},
        {"USR1", 10, 3},           {"USR2", 12, 3},            {"ALRM", 14, 3},          {"XCPU", 24, 3},
        {"RTMIN", 34, 3},
    };
    for (const Request& request : requests) {
        for (int round = 0; round < request.rounds; ++round) {
            platform::Child suite = start_suite_after(":", {"--test-threads", "3"}, "linger");
            std::string err;
            std::thread err_reader([&] { (void)suite.stderr_pipe().read_to_end(err); });
            std::string out;
            std::thread out_reader([&] { (void)suite.stdout_pipe().read_to_end(out); });
            ASSERT_TRUE(all_cases_lingering()) << "three nimbrels and their helpers";
            e2e::ExeRun kill = e2e::run_program("kill", {std::string("-") + request.name, std::to_string(suite.id())});
            EXPECT_EQ(kill.code, 0u) << kill.err;
            EXPECT_EQ(suite.wait().value_or(9999), 128u + request.signal_number) << request.name << err;
            out_reader.join();
            err_reader.join();
            if (!nothing_left(round)) break;
        }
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
    EXPECT_TRUE(nothing_left(0));
}

}  // namespace
