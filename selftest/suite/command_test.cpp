// The command runner: finding binaries, the wrapper, and running children.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>

#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/threads.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/noted_processes.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// The fixture these tests start as a child; its first argument picks what it does here: cat, exit,
// ignore-stdin, args or flood.
const fs::path kChild = selftest::built_program("child_fixture");
// The path as UTF-8 text, the form a TESTRUN_BIN_EXE_ variable carries and the form expected among
// a wrapper's arguments.
const std::string kChildText = platform::utf8_of(kChild);
// A path where nothing is, in the platform's own form.
const std::string kNowhere = platform::kWindows ? "C:\\nonexistent\\nimbrel.exe" : "/nonexistent/nimbrel";

// Builds a lookup whose environment is exactly env. env_entries keeps the whole list in order,
// which the unset-variable hint draws its names from, and env answers one name at a time by the
// first matching key. The current directory is the real one.
intake::BinaryLookup lookup_with(std::vector<std::pair<std::string, std::string>> env,
                                 std::optional<fs::path> exe = std::nullopt) {
    intake::BinaryLookup lookup;
    lookup.env_entries = env;
    // The lambda holds its own copy of env, so the returned lookup does not depend on this call's
    // argument. The key must match exactly, case included.
    lookup.env = [env](std::string_view name) -> std::optional<std::string> {
        for (const auto& [key, value] : env) {
            if (key == name) return value;
        }
        return std::nullopt;
    };
    // Only the sibling-search tests pass an executable path; the others leave it empty.
    lookup.current_exe = std::move(exe);
    lookup.current_directory = platform::current_directory().value();
    return lookup;
}

// Runs f as a case would, with a sink catching its failure report.
template <class F>
std::pair<std::string, std::string> failure_of(F f) {
    // The sink is attached before f runs so that the report a failing case writes lands in it. The
    // pair returned is the failure message and everything the sink caught.
    runner::SinkRef sink = runner::SinkRef::make();
    runner::attach_sink(sink);
    std::string message;
    // Only CaseFailure is caught. If f returns normally, the message stays empty.
    try {
        f();
    } catch (const runner::CaseFailure& failure) {
        message = failure.message();
    }
    runner::detach_sink();
    return {message, sink->contents()};
}

// The variable is used as the program itself, with no arguments. The refused values are a
// directory, a path where nothing is and the empty string; each is reported as NotAFile, with the
// value quoted verbatim.
TEST(CommandForBinaryTest, TheVariableWinsAndMustNameARegularFile) {
    auto found = intake::command_for_binary("nimbrel", lookup_with({{"TESTRUN_BIN_EXE_nimbrel", kChildText}}));
    ASSERT_TRUE(std::holds_alternative<intake::CommandSpec>(found));
    EXPECT_EQ(std::get<intake::CommandSpec>(found).program, kChild);
    EXPECT_TRUE(std::get<intake::CommandSpec>(found).args.empty());

    for (std::string path : {std::string(INTAKE_BIN_DIR), kNowhere, std::string()}) {
        auto refused = intake::command_for_binary("nimbrel", lookup_with({{"TESTRUN_BIN_EXE_nimbrel", path}}));
        ASSERT_TRUE(std::holds_alternative<intake::LookupError>(refused)) << path;
        EXPECT_EQ(std::get<intake::LookupError>(refused).describe(), "NotAFile(\"" + path + "\")");
    }
}

// With no variable, the binary is looked for beside the executable, and also beside the parent of
// a deps directory. Both dir/suite and dir/deps/suite must find dir/nimbrel plus the platform
// suffix. The file is empty because only its being a regular file counts here.
TEST(CommandForBinaryTest, WithoutTheVariableTheSiblingIsFoundAlsoFromDeps) {
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    ASSERT_TRUE(platform::create_directories(dir.path() / "deps").ok());
    const std::string nimbrel = "nimbrel" + std::string(platform::executable_suffix());
    ASSERT_TRUE(platform::write_file(dir.path() / nimbrel, "").ok());
    for (fs::path exe : {dir.path() / "suite", dir.path() / "deps" / "suite"}) {
        auto found = intake::command_for_binary("nimbrel", lookup_with({}, exe));
        ASSERT_TRUE(std::holds_alternative<intake::CommandSpec>(found)) << exe;
        EXPECT_EQ(std::get<intake::CommandSpec>(found).program, dir.path() / nimbrel);
    }
    // Something that exists but is no regular file is found, then refused.
    ASSERT_TRUE(platform::create_directories(dir.path() / ("other" + std::string(platform::executable_suffix()))).ok());
    // The search starts in deps, so this also shows the parent-directory search reaching the
    // regular-file check.
    auto refused = intake::command_for_binary("other", lookup_with({}, dir.path() / "deps" / "suite"));
    ASSERT_TRUE(std::holds_alternative<intake::LookupError>(refused));
}

TEST(CommandForBinaryTest, AnExecutableInExtendedLengthFormFindsItsSibling) {
    if (!platform::kWindows) GTEST_SKIP() << "extended-length paths are Windows'";
    // GetModuleFileNameW may answer in this form.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    ASSERT_TRUE(platform::create_directories(dir.path() / "deps").ok());
    ASSERT_TRUE(platform::write_file(dir.path() / "nimbrel.exe", "").ok());
    const std::string extended = "\\\\?\\" + platform::utf8_of(dir.path());
    // For both locations, the answer must keep the prefix: the program is the extended string plus
    // \nimbrel.exe, even after stepping up out of deps.
    for (const char* exe : {"\\suite.exe", "\\deps\\suite.exe"}) {
        auto found = intake::command_for_binary("nimbrel", lookup_with({}, platform::path_from_utf8(extended + exe)));
        ASSERT_TRUE(std::holds_alternative<intake::CommandSpec>(found)) << exe;
        EXPECT_EQ(platform::utf8_of(std::get<intake::CommandSpec>(found).program), extended + "\\nimbrel.exe");
    }
}

TEST(CommandForBinaryTest, TheRunnerWrapperGoesFirstSplitAtEveryBlank) {
    // The names the README promises for the two builds.
    const std::string wrapper = platform::kWindows ? "TESTRUN_TARGET_X86_64_W64_MINGW32_RUNNER"
                                                   : "TESTRUN_TARGET_X86_64_LINUX_GNU_RUNNER";
    EXPECT_EQ(intake::runner_wrapper_variable(), wrapper);
    auto found = intake::command_for_binary(
        "nimbrel", lookup_with({{"TESTRUN_BIN_EXE_nimbrel", kChildText}, {wrapper, "valgrind  --quiet"}}));
    const auto& command = std::get<intake::CommandSpec>(found);
    EXPECT_EQ(command.program, "valgrind");
    // "valgrind  --quiet" has two blanks in a row, and splitting at every blank leaves an empty
    // argument between them. valgrind becomes the program, and the arguments are "", --quiet and
    // the binary's path, in that order.
    EXPECT_EQ(command.args, (std::vector<std::string>{"", "--quiet", kChildText}));

    auto not_text = intake::command_for_binary(
        "nimbrel", lookup_with({{"TESTRUN_BIN_EXE_nimbrel", kChildText}, {wrapper, "bad\xff"}}));
    // Because the wrapper's bytes are not valid UTF-8, the binary runs directly.
    EXPECT_EQ(std::get<intake::CommandSpec>(not_text).program, kChild) << "a non-Unicode wrapper counts as absent";
}

TEST(CommandForBinaryTest, AnUnsetVariableFailsTheCaseWithAHint) {
    auto [message, report] = failure_of([] {
        // Only names with the exact TESTRUN_BIN_EXE_ prefix are listed, in the order given: PATH
        // and TESTRUN_BIN_EXEC do not qualify. The lower-case entry qualifies only on Windows.
        intake::command_for_binary("nimbrel", lookup_with({{"PATH", "/bin"}, {"TESTRUN_BIN_EXE_zeta", "/z"},
                                                           {"testrun_bin_exe_Tool", "/t"}, {"TESTRUN_BIN_EXEC", "/c"},
                                                           {"TESTRUN_BIN_EXE_alpha", "/a"}}));
    });
    // Windows compares names without regard to case, and so does the hint;
    // each name is shown as the environment writes it.
    const std::string listed = platform::kWindows ? "\"zeta\", \"Tool\", \"alpha\"" : "\"zeta\", \"alpha\"";
    EXPECT_EQ(message, "`TESTRUN_BIN_EXE_nimbrel` is unset\nhint: the binaries available here are " + listed);
    // The same message must also appear inside the report written to the sink.
    EXPECT_NE(report.find(message), std::string::npos);

    // With no such variables at all, the hint switches to explaining that they exist only for
    // integration tests.
    auto [alone, ignored] = failure_of([] { intake::command_for_binary("nimbrel", lookup_with({})); });
    EXPECT_EQ(alone,
              "`TESTRUN_BIN_EXE_nimbrel` is unset\nhint: `TESTRUN_BIN_EXE_*` variables are only provided to "
              "integration tests; make this unit test an integration test to use them");
}

TEST(RunCommandTest, TheChildTimeoutVariableGivesWholeSecondsOrNoDeadline) {
    using Timeout = std::optional<std::chrono::seconds>;
    EXPECT_EQ(intake::child_timeout_variable(), "TESTRUN_CHILD_TIMEOUT");
    // child_timeout_from returns either an optional duration or an error text. Unset gives the
    // 120-second default, 0 gives no deadline (an empty optional), and a leading + is accepted.
    // The largest 64-bit value is capped at 100 years of 366 days, that is 3,162,240,000 seconds.
    const std::pair<std::optional<std::string>, Timeout> accepted[] = {
        {std::nullopt, std::chrono::seconds(120)},
        {"0", Timeout()},
        {"7", std::chrono::seconds(7)},
        {"+30", std::chrono::seconds(30)},
        // Past any run, and still no overflow of the clock.
        {"18446744073709551615", std::chrono::seconds(100ll * 366 * 24 * 60 * 60)},
    };
    for (const auto& [value, timeout] : accepted) {
        auto got = intake::child_timeout_from(value);
        ASSERT_TRUE(std::holds_alternative<Timeout>(got)) << value.value_or("<unset>");
        EXPECT_EQ(std::get<Timeout>(got), timeout) << value.value_or("<unset>");
    }
    // Rejected values: empty, a unit suffix, a minus sign, a fraction, a leading blank, one past
    // the largest 64-bit value, and a byte that is not UTF-8. The message echoes the value, with
    // that byte shown as U+FFFD.
    for (std::string value : {"", "2m", "-1", "1.5", " 3", "18446744073709551616", "\xff"}) {
        auto got = intake::child_timeout_from(value);
        ASSERT_TRUE(std::holds_alternative<std::string>(got)) << value;
        EXPECT_EQ(std::get<std::string>(got), "TESTRUN_CHILD_TIMEOUT is `" + (value == "\xff" ? "\xef\xbf\xbd" : value) +
                                                  "`, should be a whole number of seconds (0 for no deadline)");
    }
}

TEST(RunCommandTest, TheDeadlineHoldsWhileTheInputIsStillBeingWritten) {
    // A child that never reads and never ends: the writer blocks on a full
    // pipe. The deadline ends the child, which ends the writer too.
    intake::TempDirHandle pids = std::move(intake::make_temp_dir()).value();
    intake::CommandSpec command(selftest::built_program("fake_nimbrel"), {});
    command.set_env("FAKE_NIMBREL_MODE", "hang").set_env("FAKE_NIMBREL_PIDS", platform::utf8_of(pids.path()));
    // Eight MiB is far more than a pipe holds, so the writing of input is still blocked when the
    // deadline comes.
    command.set_stdin(std::string(8 * 1024 * 1024, 'q'));
    // Time for the child to start its helper first: a Windows process may
    // take seconds to start under emulation on a busy machine.
    command.time_limit = std::chrono::milliseconds(platform::kWindows ? 15000 : 2500);
    // Ignoring the broken-pipe signal keeps this process alive when input is written to a child
    // that has been ended.
    platform::ignore_broken_pipe_signal();
    auto [message, report] = failure_of([&] { (void)intake::run_command(command); });
    // The same deadline reads "15 s" for 15000 ms and "2500 ms" for 2500 ms, so whole seconds are
    // printed in seconds.
    EXPECT_EQ(message, "`" + platform::utf8_of(command.program) +
                           "` ran past its deadline of " + (platform::kWindows ? "15 s" : "2500 ms") +
                           " (TESTRUN_CHILD_TIMEOUT) and was ended with every process it started");
    // fake_nimbrel notes every process it starts in the pids directory. Within 5 seconds none may
    // still be running, and exactly two must have been noted.
    EXPECT_EQ(selftest::noted_still_running(pids.path(), std::chrono::seconds(5)), std::vector<std::uint64_t>{});
    const std::size_t noted = platform::directory_entries(pids.path()).value().size();
    EXPECT_EQ(noted, 2u) << "the child and its helper";
}

TEST(RunCommandTest, InputOutputAndExitCodeOfAChild) {
    intake::CommandSpec command(kChild, {"cat"});
    // Two MiB in and the same two MiB out exceed pipe buffers in both directions, so input and
    // output have to move at once for the run to finish.
    command.set_stdin(std::string(2 * 1024 * 1024, 'z'));
    platform::Result<intake::CommandResult> result = intake::run_command(command);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->stdout_bytes.size(), 2u * 1024 * 1024);
    EXPECT_TRUE(result->success());

    intake::CommandSpec failing(kChild, {"exit", "7"});
    EXPECT_EQ(intake::run_command(failing)->exit_code, 7u);
    // status_form gives the nested ExitStatus text. A code above 2^31, such as 3221225477, still
    // prints as unsigned.
    EXPECT_EQ(intake::status_form(7), "ExitStatus(ExitStatus(7))");
    EXPECT_EQ(intake::status_form(3221225477u), "ExitStatus(ExitStatus(3221225477))");
}

TEST(RunCommandTest, WithoutInputTheChildSeesEndOfInputAndAChildThatNeverReadsIsFine) {
    intake::CommandSpec no_input(kChild, {"cat"});
    // With no stdin set, cat reads end of input at once and writes nothing.
    EXPECT_EQ(intake::run_command(no_input)->stdout_bytes, "");

    intake::CommandSpec deaf(kChild, {"ignore-stdin"});
    // A child that never reads its 8 MiB of input must still give a successful result with exit
    // code 0.
    deaf.set_stdin(std::string(8 * 1024 * 1024, 'q'));
    platform::ignore_broken_pipe_signal();
    platform::Result<intake::CommandResult> result = intake::run_command(deaf);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->exit_code, 0u);
}

TEST(RunCommandTest, AProgramThatCannotStartIsAnError) {
    intake::CommandSpec missing(platform::path_from_utf8(kNowhere), {});
    platform::Result<intake::CommandResult> result = intake::run_command(missing);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(platform::error_kind_name(result.error().code), "NotFound");
    const std::string described = result.error().describe();
    // Only the tail from "; path: " on is compared, because the system's own message comes before
    // it.
    EXPECT_EQ(described.substr(described.find("; path: ")), "; path: \"" + kNowhere + "\"");
}

TEST(RunCommandTest, AFailingReaderFailsTheCaseWithAReportFromAnUnnamedThread) {
    // Capture is inherited by threads started after this call, which lets the report of the reader
    // thread reach the sink attached in failure_of.
    runner::inherit_capture_in_new_threads();
    intake::CommandSpec command(kChild, {"args", "hello"});
    auto [message, report] = failure_of([&] {
        (void)intake::run_command(command, [](platform::PipeEnd&, std::string&) { throw std::runtime_error("disk on fire"); });
    });
    EXPECT_EQ(message,
              "an operation returned an error: a reader of the child's output ended abnormally: "
              "std::runtime_error: disk on fire");
    EXPECT_NE(report.find("\nthread '<unnamed>' ("), std::string::npos) << report;
    EXPECT_NE(report.find("uncaught exception of type std::runtime_error: disk on fire\n"), std::string::npos)
        << report;
}

TEST(RunCommandTest, AReaderThatFailsMidFloodEndsTheChildInsteadOfWaitingForIt) {
    // A child that writes a gigabyte to each stream; the reader of one of
    // them runs out of memory after a while. Nobody drains that pipe any
    // more, so the child would block for ever: the failing reader ends it.
    runner::inherit_capture_in_new_threads();
    // 1ull << 30 is one GiB per stream.
    intake::CommandSpec flood(kChild, {"flood", std::to_string(1ull << 30)});
    std::atomic<bool> one_failed{false};
    auto [message, report] = failure_of([&] {
        (void)intake::run_command(flood, [&one_failed](platform::PipeEnd& pipe, std::string& bytes) {
            // exchange returns the previous value, so only the first reader to get here fails; the
            // other stream's reader sees true and drains its pipe to the end.
            if (one_failed.exchange(true)) {
                (void)pipe.read_to_end(bytes);
                return;
            }
            // The failing reader takes 16 chunks of 64 KiB (1 MiB in all) before throwing, so the
            // child is mid-flood when its pipe is abandoned.
            std::string chunk(64 * 1024, '\0');
            for (int i = 0; i < 16; ++i) (void)pipe.read(chunk.data(), chunk.size());
            throw std::bad_alloc();
        });
    });
    EXPECT_EQ(message,
              "an operation returned an error: a reader of the child's output ended abnormally: "
              "std::bad_alloc: std::bad_alloc");
    EXPECT_NE(report.find("uncaught exception of type std::bad_alloc"), std::string::npos) << report;
}

}  // namespace
