// Nothing left behind: however the suite ends while cases still run (an
// output that fails, fail-fast, a request to terminate), no isolated home
// stays and no nimbrel still runs. Each way is tried many times: one lucky
// run proves nothing.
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

    // The suite with lingering nimbrels, its output on pipes.
    platform::Child start_suite(std::vector<std::string> args, std::string mode, platform::EnvOverrides extra = {}) {
        platform::EnvOverrides env = e2e::temp_dir_env(temp_->path());
        env.emplace_back("TESTRUN_BIN_EXE_nimbrel", e2e::bin("fake_nimbrel"));
        env.emplace_back("FAKE_NIMBREL_MODE", std::move(mode));
        env.emplace_back("FAKE_NIMBREL_PIDS", platform::utf8_of(pids_->path()));
        // The suite ends with the threads of running cases never joined, on
        // purpose: a thread sanitizer must not count them as leaks.
        env.emplace_back("TSAN_OPTIONS", platform::get_env("TSAN_OPTIONS").value_or("") + " report_thread_leaks=0");
        env.insert(env.end(), extra.begin(), extra.end());
        platform::Result<platform::Child> child = platform::spawn_child(
            {selftest::built_program("new_alarm_intake"), std::move(args), std::move(env), e2e::kRunnerVariables});
        EXPECT_TRUE(child.ok()) << child.error().describe();
        child->stdin_pipe().close();
        return std::move(child).value();
    }

    // No home is left in the temporary directory and no nimbrel that noted
    // itself still runs. A killed process takes a moment to go; the wait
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

TEST_F(LeftoversTest, ARequestToTerminate) {
    if (platform::kWindows) {
        GTEST_SKIP() << "a console's Ctrl+C reaches only the processes sharing that console, which an emulated "
                        "test process does not have";
    }
    struct Request {
        const char* name;
        std::uint32_t signal_number;
    };
    for (const Request& request : {Request{"INT", 2}, Request{"TERM", 15}, Request{"HUP", 1}}) {
        for (int round = 0; round < kRounds / 10; ++round) {
            platform::Child suite = start_suite({"--test-threads", "3"}, "linger");
            std::string err;
            std::thread err_reader([&] { (void)suite.stderr_pipe().read_to_end(err); });
            std::string out;
            std::thread out_reader([&] { (void)suite.stdout_pipe().read_to_end(out); });
            // Every case holds its home and its nimbrel before the request.
            auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (lingering() < 3 && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_EQ(lingering(), 3u);
            e2e::ExeRun kill = e2e::run_program("kill", {std::string("-") + request.name, std::to_string(suite.id())});
            EXPECT_EQ(kill.code, 0u) << kill.err;
            EXPECT_EQ(suite.wait().value_or(9999), 128u + request.signal_number) << request.name << err;
            out_reader.join();
            err_reader.join();
            if (!nothing_left(round)) break;
        }
    }
}

}  // namespace
