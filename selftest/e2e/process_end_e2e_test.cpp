// A case that ends the process in a way no check can catch (an exit, a
// crash) still gives the run a true verdict and a report that names it; a
// fork's child prints to the real streams; output without capture is
// buffered per thread and nothing of it is lost. Through the ending fixture,
// whose cases are those of the user project selftest/ending_project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/e2e/redirected_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

e2e::ExeRun ending(std::vector<std::string> args, platform::EnvOverrides env = {}) {
    return e2e::run_exe("ending_fixture", std::move(args), std::move(env));
}

std::vector<std::string> exact(std::vector<std::string> names, std::vector<std::string> options = {}) {
    options.push_back("--exact");
    options.insert(options.end(), names.begin(), names.end());
    return options;
}

// Thread ids become "<TID>", as in failure reports.
std::string without_thread_ids(const std::string& text) {
    static const std::regex id("' \\([0-9]+\\) (called|crashed)");
    return std::regex_replace(text, id, "' (<TID>) $1");
}

// What the runner writes of a case's output at the end: its block.
std::string output_block(const std::string& name, const std::string& output) {
    return "---- " + name + " stdout ----\n" + output + "\n";
}

std::string exit_call(const std::string& function, int status) {
    return function + "(" + std::to_string(status) + ")";
}

const platform::EnvOverrides kWaitForBeside{{"ENDING_WAIT_FOR_BESIDE", "1"}};

TEST(ExitCallE2eTest, AnExitWhileCasesRunFailsTheRunAndNamesEveryRunningCaseWithItsOutput) {
    struct Row {
        std::string name;
        std::string output;
        std::string call;
        std::string thread;  // the calling thread's name
        bool named;          // whether the call comes from the case's own thread
    };
    std::vector<Row> rows{
        {"exits_with_0", "output before exit\n", exit_call("exit", 0), "exits_with_0", true},
        {"exits_with_3_from_a_thread", "output before exit\n", exit_call("exit", 3), "<unnamed>", false},
    };
    if (!platform::kWindows) {
        rows.push_back({"quick_exits_with_0", "output before quick_exit\n", exit_call("quick_exit", 0),
                        "quick_exits_with_0", true});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const e2e::ExeRun run = ending(exact({row.name, "runs_beside"}, {"--test-threads", "2"}), kWaitForBeside);
        EXPECT_EQ(run.code, 101u);
        EXPECT_EQ(run.out, "\nrunning 2 tests\n" + output_block(row.name, row.output) +
                               output_block("runs_beside", "output beside\n"));
        const std::string who = row.named ? "test " + row.name + " ended the process"
                                          : std::string("the process was ended");
        EXPECT_EQ(without_thread_ids(run.err), "\nthread '" + row.thread + "' (<TID>) called " + row.call + "\n" + who +
                                                   ", which fails the run; tests running: " + row.name +
                                                   ", runs_beside\n");
    }
}

TEST(ExitCallE2eTest, AnExitAfterAFailureStillFailsTheRun) {
    const e2e::ExeRun run = ending(exact({"check_fails", "exits_with_0"}, {"--test-threads", "1"}));
    EXPECT_EQ(run.code, 101u);
    EXPECT_EQ(run.out, "\nrunning 2 tests\ntest check_fails ... FAILED\ntest exits_with_0 ... " +
                           output_block("exits_with_0", "output before exit\n"));
    EXPECT_NE(run.err.find("test exits_with_0 ended the process"), std::string::npos) << run.err;
}

// The runner's own ways out are never taken for a case's.
TEST(ExitCallE2eTest, TheRunnersOwnWaysOutSayNothingOfAnExit) {
    struct Row {
        std::vector<std::string> args;
        platform::EnvOverrides env;
        std::uint32_t code;
    };
    for (const Row& row : std::vector<Row>{
             {exact({"passes"}), {}, 0},
             {exact({"passes"}, {"--list"}), {}, 0},
             {{"--help"}, {}, 0},
             {exact({"check_fails", "passes"}), {}, 101},
             {exact({"check_fails", "passes"}, {"-Zunstable-options", "--fail-fast", "--test-threads", "1"}),
              {{"TESTRUN_ALLOW_UNSTABLE", "1"}}, 101},
             {exact({"passes"}), {{"TESTRUN_TEST_THREADS", "many"}}, 101},
         }) {
        SCOPED_TRACE(row.args.front() + " " + row.args.back());
        const e2e::ExeRun run = ending(row.args, row.env);
        EXPECT_EQ(run.code, row.code) << run.err;
        EXPECT_EQ(run.err.find("called exit"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("ended the process"), std::string::npos) << run.err;
    }
}

// What a crash ends the process with: the signal's own status on POSIX,
// the exception's code (abort's 3) on Windows.
struct CrashRow {
    std::string name;
    std::string output;
    std::string posix_crash;
    std::uint32_t posix_code;
    std::string windows_crash;
    std::uint32_t windows_code;
    bool undefined;  // undefined behaviour that a sanitizer checks for (below)
};

const std::vector<CrashRow>& crash_rows() {
    static const std::vector<CrashRow> rows{
        {"dereferences_null", "output before the crash\n", "signal 11 (SIGSEGV)", 128 + 11,
         "exception 0xc0000005 (access violation)", 0xC0000005, true},
        {"aborts", "output before abort\n", "signal 6 (SIGABRT)", 128 + 6, "signal 22 (SIGABRT)", 3, false},
        {"overflows_its_stack", "output before the overflow\n", "signal 11 (SIGSEGV)", 128 + 11,
         "exception 0xc00000fd (stack overflow)", 0xC00000FD, false},
        {"divides_by_zero", "output before the division\n", "signal 8 (SIGFPE)", 128 + 8,
         "exception 0xc0000094 (integer division by zero)", 0xC0000094, true},
        {"runs_an_illegal_instruction", "output before the instruction\n", "signal 4 (SIGILL)", 128 + 4,
         "exception 0xc000001d (illegal instruction)", 0xC000001D, false},
        {"raises_sigbus", "output before the signal\n", "signal 7 (SIGBUS)", 128 + 7, "", 0, false},
        {"crashes_in_a_checked_comparison", "output before the check\n", "signal 11 (SIGSEGV)", 128 + 11,
         "exception 0xc0000005 (access violation)", 0xC0000005, true},
    };
    return rows;
}

// The AddressSanitizer build checks for undefined behaviour too, and that
// runtime reports a store through a null pointer or a division by zero in
// its own words and exits with 1 before any fault happens: those rows show
// nothing of the runner there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUndefinedBehaviourChecked = true;
#else
constexpr bool kUndefinedBehaviourChecked = false;
#endif

TEST(CrashE2eTest, ACrashingCaseIsNamedWithItsOutputAndTheProcessEndsAsTheCrashWould) {
    for (const CrashRow& row : crash_rows()) {
        SCOPED_TRACE(row.name);
        if (platform::kWindows && row.windows_crash.empty()) continue;  // no such crash there
        if (row.undefined && kUndefinedBehaviourChecked) continue;
        const e2e::ExeRun run = ending(exact({row.name, "runs_beside"}, {"--test-threads", "2"}), kWaitForBeside);
        EXPECT_EQ(run.code, platform::kWindows ? row.windows_code : row.posix_code);
        EXPECT_EQ(run.out, "\nrunning 2 tests\n" + output_block(row.name, row.output) +
                               output_block("runs_beside", "output beside\n"));
        EXPECT_EQ(without_thread_ids(run.err), "\nthread '" + row.name + "' (<TID>) crashed: " +
                                                   (platform::kWindows ? row.windows_crash : row.posix_crash) +
                                                   "\ntest " + row.name + " crashed; tests running: " + row.name +
                                                   ", runs_beside\n");
    }
}

TEST(CrashE2eTest, ACrashOnAThreadOfNoCaseNamesTheCasesThatRun) {
    if (kUndefinedBehaviourChecked) GTEST_SKIP() << "the undefined-behaviour checks take the store through null";
    const e2e::ExeRun run = ending(exact({"crashes_in_a_thread_it_started"}));
    EXPECT_EQ(run.code, platform::kWindows ? 0xC0000005 : 128u + 11);
    EXPECT_EQ(run.out, "\nrunning 1 test\n" + output_block("crashes_in_a_thread_it_started", "output before the crash\n"));
    EXPECT_EQ(without_thread_ids(run.err),
              "\nthread '<unnamed>' (<TID>) crashed: " +
                  std::string(platform::kWindows ? "exception 0xc0000005 (access violation)" : "signal 11 (SIGSEGV)") +
                  "\nthe run crashed; tests running: crashes_in_a_thread_it_started\n");
}

TEST(CrashE2eTest, WithoutCaptureWhatACaseHeldBackIsWrittenBeforeItsCrashAndItsExit) {
    for (const std::string name : {"aborts", "exits_with_0"}) {
        SCOPED_TRACE(name);
        const e2e::ExeRun run = ending(exact({name}, {"--no-capture"}));
        EXPECT_EQ(run.code, name == "aborts" ? (platform::kWindows ? 3u : 128u + 6) : 101u);
        EXPECT_EQ(run.out.rfind("\nrunning 1 test\noutput before ", 0), 0u) << run.out;
    }
}

TEST(ProcessEndE2eTest, AnExitOrACrashLeavesNoHomeBehind) {
    for (const std::string name : {"exits_while_holding_a_home", "crashes_while_holding_a_home"}) {
        SCOPED_TRACE(name);
        intake::TempDirHandle scratch = std::move(intake::make_temp_dir()).value();
        const std::filesystem::path note = scratch.path() / "home";
        platform::EnvOverrides env = e2e::temp_dir_env(scratch.path());
        env.emplace_back("ENDING_HOME_NOTE", platform::utf8_of(note));
        const e2e::ExeRun run = ending(exact({name}), env);
        EXPECT_NE(run.code, 0u);
        const std::string home = e2e::read_text(note);
        ASSERT_FALSE(home.empty()) << run.out << run.err;
        EXPECT_FALSE(platform::exists(platform::path_from_utf8(home))) << home;
    }
}

#ifndef _WIN32
TEST(ForkE2eTest, AForkedChildPrintsToTheRealStreamsAndItsExitIsItsOwn) {
    // The leak checker of a sanitizer runs at the exit of the fork's child,
    // which holds none of the parent's threads, and would fail it.
    const e2e::ExeRun run = ending(exact({"forks_a_child_that_prints", "forks_while_holding_a_home"}),
                                   {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(run.code, 0u) << run.out << run.err;
    EXPECT_NE(run.out.find("output of the child\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("output of the parent"), std::string::npos) << "captured, and the case passed";
    EXPECT_EQ(run.err, "");
}
#endif

// A case that gets no thread of its own (none of this stack size can be
// had) runs on the runner's thread, whose buffer no thread's end writes out:
// the case's end writes it before the result line.
TEST(NoCaptureE2eTest, ACasesOutputComesBeforeItsResultLineAlsoOnTheRunnersThread) {
    const e2e::ExeRun run = ending(exact({"passes"}, {"--no-capture", "--test-threads", "1"}),
                                   {{"TESTRUN_MIN_STACK", "18446744073709551615"}});
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.out.rfind("\nrunning 1 test\ntest passes ... output of a pass\nok\n", 0), 0u) << run.out;
}

// Standard output is buffered by line on a terminal, by block elsewhere: a
// line written just before an end that writes nothing out (_Exit) reaches a
// terminal, and not a pipe.
TEST(NoCaptureE2eTest, OnATerminalEachLineGoesOutAtOnceAndElsewhereTheBlockWaits) {
    const std::vector<std::string> args = exact({"prints_a_line_then_ends_at_once"}, {"--no-capture"});
    const std::optional<e2e::ExeRun> terminal = e2e::run_exe_on_terminal("ending_fixture", args);
    if (!terminal) GTEST_SKIP() << "no terminal to run on (script(1), POSIX)";
    EXPECT_NE(terminal->out.find("a line\r\n"), std::string::npos) << terminal->out;
    const e2e::ExeRun piped = ending(args);
    EXPECT_EQ(piped.out.find("a line"), std::string::npos) << piped.out;
}

// Each thread's own letters, picked out of the stream, are its numbers in
// order (ending_fixture_cases.cpp): nothing lost, nothing reordered.
TEST(NoCaptureE2eTest, ThreadsWithoutASinkLoseAndReorderNothing) {
    const e2e::ExeRun run = ending(exact({"prints_from_threads"}, {"--no-capture"}));
    EXPECT_EQ(run.code, 0u);
    for (int k = 0; k < 4; ++k) {
        const char first = static_cast<char>('A' + 4 * k);
        std::string expected;
        for (int i = 0; i < 2000; ++i) {
            std::string digits;
            for (int n = i; n != 0 || digits.empty(); n /= 4) digits.insert(digits.begin(), static_cast<char>(first + n % 4));
            expected += digits;
        }
        std::string seen;
        std::copy_if(run.out.begin(), run.out.end(), std::back_inserter(seen),
                     [first](char c) { return c >= first && c < first + 4; });
        EXPECT_EQ(seen, expected) << "thread " << k;
    }
    // Every line end of the threads, and the runner's own six.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4 * 2000 + 6);
}

}  // namespace
