// The suite with misbehaving nimbrels that note their process ids, and the
// rounds that end it while cases still run: shared by the default tests and
// their many-round stress variant.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/noted_processes.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace e2e {

// Two cases linger, each with its nimbrel and that nimbrel's helper, when
// the positional case fails.
inline constexpr std::size_t kLingeringWhenOneFails = 4;
// All three cases linger.
inline constexpr std::size_t kAllLingering = 6;

// Whether the end of the suite comes once the other cases hold their
// nimbrels (a barrier in the fake), or at once, whatever they are doing
// (making their homes, starting nimbrel).
enum class EndComes { OnceOthersLinger, AtOnce };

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
    ExeRun run_suite(std::vector<std::string> args, std::string mode, platform::EnvOverrides extra = {}) {
        return run_spec(suite_spec(std::move(args), std::move(mode), std::move(extra)));
    }

    platform::ChildSpec suite_spec(std::vector<std::string> args, std::string mode, platform::EnvOverrides extra) {
        platform::EnvOverrides env = temp_dir_env(temp_->path());
        env.emplace_back("TESTRUN_BIN_EXE_nimbrel", bin("fake_nimbrel"));
        env.emplace_back("FAKE_NIMBREL_MODE", std::move(mode));
        env.emplace_back("FAKE_NIMBREL_PIDS", platform::utf8_of(pids_->path()));
        // The suite ends with the threads of running cases never joined, on
        // purpose: a thread sanitizer must not count them as leaks.
        env.emplace_back("TSAN_OPTIONS", platform::get_env("TSAN_OPTIONS").value_or("") + " report_thread_leaks=0");
        env.insert(env.end(), extra.begin(), extra.end());
        return {selftest::built_program("new_alarm_intake"), std::move(args), std::move(env), kRunnerVariables};
    }

    // The fake's barrier for a round: the positional case fails only once
    // the other two linger.
    static platform::EnvOverrides barrier(EndComes end) {
        if (end == EndComes::AtOnce) return {};
        return {{"FAKE_NIMBREL_AWAIT", std::to_string(kLingeringWhenOneFails)}};
    }

    // No home is left in the temporary directory and no nimbrel (or helper
    // of one) that noted itself still runs; with `expected`, that many had
    // noted themselves, so that the round tested the state it claims. A
    // killed process takes a moment to go; the wait only guards against a
    // hang. False after the first leftover, which ends the rounds.
    bool nothing_left(int round, std::optional<std::size_t> expected = std::nullopt) {
        bool clean = no_home_in(temp_->path());
        EXPECT_TRUE(clean) << "a home is left, round " << round << ":" << left_in(temp_->path());
        if (expected) {
            const std::size_t noted = lingering();
            EXPECT_EQ(noted, *expected) << "processes that lingered, round " << round;
            clean = clean && noted == *expected;
        }
        for (const std::uint64_t pid : selftest::noted_still_running(pids_->path(), std::chrono::seconds(5))) {
            ADD_FAILURE() << "nimbrel " << pid << " still runs, round " << round;
            clean = false;
        }
        const std::vector<std::filesystem::path> notes = platform::directory_entries(pids_->path()).value();
        for (const std::filesystem::path& note : notes) std::filesystem::remove(pids_->path() / note);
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
        return selftest::await_noted(pids_->path(), kAllLingering, std::chrono::seconds(30)) == kAllLingering;
    }

    std::size_t lingering() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const std::filesystem::directory_entry& noted : std::filesystem::directory_iterator(pids_->path())) ++n;
        return n;
    }

    // As `new_alarm_intake | head -c1`: the reader goes after the first byte,
    // and the next report, that of the case that fails first, cannot be
    // written. Whether the round left nothing behind.
    bool output_fails_mid_run(int round, EndComes end) {
        platform::Child suite = start_suite({"--test-threads", "3"}, "linger-unless-positional", barrier(end));
        char first = 0;
        EXPECT_EQ(suite.stdout_pipe().read(&first, 1).value_or(0), 1u);
        suite.stdout_pipe().close();
        std::string err;
        (void)suite.stderr_pipe().read_to_end(err);
        EXPECT_EQ(suite.wait().value_or(9999), 101u) << err;
        EXPECT_TRUE(is_os_error(err, "error: io error when listing tests: ", "BrokenPipe", "\n"));
        SCOPED_TRACE("the suite's standard error: " + err);
        return nothing_left(round, expected_lingering(end));
    }

    // Fail-fast stops the run at the positional case's failure, the other
    // cases never reported. Whether the round left nothing behind.
    bool fail_fast_with_cases_running(int round, EndComes end) {
        platform::EnvOverrides env = barrier(end);
        env.emplace_back("TESTRUN_ALLOW_UNSTABLE", "1");
        platform::Child suite =
            start_suite({"-Zunstable-options", "--fail-fast", "--test-threads", "3"}, "linger-unless-positional", env);
        std::string out;
        std::string err;
        std::thread err_reader([&] { (void)suite.stderr_pipe().read_to_end(err); });
        (void)suite.stdout_pipe().read_to_end(out);
        err_reader.join();
        EXPECT_EQ(suite.wait().value_or(9999), 101u) << err;
        EXPECT_NE(out.find("test positional_mangled_body_rejected ... FAILED\n"), std::string::npos) << out;
        EXPECT_EQ(out.find(" ... ok"), std::string::npos) << "the lingering cases are never reported\n" << out;
        SCOPED_TRACE("the suite's standard error: " + err);
        return nothing_left(round, expected_lingering(end));
    }

    // Ends the suite with a signal once every case lingers; whether the
    // round left nothing behind.
    bool request_to_terminate(int round, const char* name, std::uint32_t signal_number) {
        platform::Child suite = start_suite_after(":", {"--test-threads", "3"}, "linger");
        std::string err;
        std::thread err_reader([&] { (void)suite.stderr_pipe().read_to_end(err); });
        std::string out;
        std::thread out_reader([&] { (void)suite.stdout_pipe().read_to_end(out); });
        const bool lingered = all_cases_lingering();
        EXPECT_TRUE(lingered) << "three nimbrels and their helpers";
        ExeRun kill = run_program("kill", {std::string("-") + name, std::to_string(suite.id())});
        EXPECT_EQ(kill.code, 0u) << kill.err;
        EXPECT_EQ(suite.wait().value_or(9999), 128u + signal_number) << name << err;
        out_reader.join();
        err_reader.join();
        return nothing_left(round, kAllLingering) && lingered;
    }

private:
    // Whether the directory holds nothing of the suite's. A process of the
    // thread sanitizer's build that is killed while that runtime starts
    // leaves the runtime's own "tsan.rodata.<pid>" file, which is no home.
    static bool no_home_in(const std::filesystem::path& dir) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
#if defined(__SANITIZE_THREAD__)
            if (platform::utf8_of(entry.path().filename()).starts_with("tsan.rodata.")) continue;
#endif
            (void)entry;
            return false;
        }
        return true;
    }

    // What a directory holds, one entry a line, for a failure's message.
    static std::string left_in(const std::filesystem::path& dir) {
        std::string text;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
            text += "\n  " + platform::utf8_of(std::filesystem::relative(entry.path(), dir));
        }
        return text;
    }

    static std::optional<std::size_t> expected_lingering(EndComes end) {
        if (end == EndComes::AtOnce) return std::nullopt;
        return kLingeringWhenOneFails;
    }

    std::optional<intake::TempDirHandle> temp_;
    std::optional<intake::TempDirHandle> pids_;
};

// Every signal sent to end a process, with its number on Linux.
struct TerminationRequest {
    const char* name;
    std::uint32_t signal_number;
};
inline const std::vector<TerminationRequest> kTerminationRequests = {
    {"INT", 2}, {"TERM", 15}, {"HUP", 1}, {"QUIT", 3}, {"USR1", 10}, {"USR2", 12}, {"ALRM", 14}, {"XCPU", 24}, {"RTMIN", 34},
};

}  // namespace e2e
