// The Windows executables, driven from Linux through Wine, for the checks
// that need the host's tools: the JUnit schema (xmllint), an output that
// refuses writes (/dev/full), a terminal (script), a link (which a Windows
// program under Wine cannot make) and Ctrl+C (a signal to Wine). They run
// when INTAKE_WINDOWS_BIN_DIR names the Windows build's bin directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/noted_processes.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/redirected_run.hpp"
#include "selftest/machine/xmllint.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// The Windows build's program of that name, when there is one to run.
std::optional<std::string> windows_program(std::string_view name) {
    std::optional<std::string> dir = platform::get_env("INTAKE_WINDOWS_BIN_DIR");
    if (platform::kWindows || !dir || dir->empty()) return std::nullopt;
    return platform::utf8_of(platform::path_from_utf8(*dir) / platform::path_from_utf8(std::string(name) + ".exe"));
}

// A path of the Linux side as Windows programs under Wine name it.
std::string wine_path(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return "Z:" + path;
}

// What a Windows program wrote to the terminal, without the cursor hiding
// and showing that Wine puts around every write.
std::string without_cursor_toggles(std::string text) {
    for (const std::string toggle : {"\x1b[?25l", "\x1b[?25h"}) {
        for (std::size_t at; (at = text.find(toggle)) != std::string::npos;) text.erase(at, toggle.size());
    }
    return text;
}

#define WINDOWS_SUITE_OR_SKIP(variable)                                                                  \
    std::optional<std::string> variable = windows_program("new_alarm_intake");                           \
    if (!variable) {                                                                                     \
        GTEST_SKIP() << "INTAKE_WINDOWS_BIN_DIR names no Windows build (scripts/test-all.sh sets it after " \
                        "building one)";                                                                 \
    }

TEST(WineE2eTest, TheJunitDocumentsOfTheWindowsSuiteAreValid) {
    WINDOWS_SUITE_OR_SKIP(suite);
    const platform::EnvOverrides unstable{{"TESTRUN_ALLOW_UNSTABLE", "1"}};
    e2e::ExeRun passing = e2e::run_program("wine", {*suite, "-Zunstable-options", "--format", "junit"}, unstable);
    EXPECT_EQ(passing.code, 0u) << passing.err;
    EXPECT_NE(passing.out.find("failures=\"0\" tests=\"3\""), std::string::npos) << passing.out;
    selftest::expect_schema_valid(passing.out);

    // Failure reports with Windows paths in them.
    platform::EnvOverrides failing = unstable;
    failing.emplace_back("TESTRUN_BIN_EXE_nimbrel", "C:\\nonexistent\\nimbrel.exe");
    e2e::ExeRun failed = e2e::run_program("wine", {*suite, "-Zunstable-options", "--format", "junit"}, failing);
    EXPECT_EQ(failed.code, 101u) << failed.err;
    EXPECT_NE(failed.out.find("failures=\"3\" tests=\"3\""), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("panicked at tests\\new_alarm_intake.cpp:"), std::string::npos) << failed.out;
    selftest::expect_schema_valid(failed.out);
}

TEST(WineE2eTest, AnOutputThatRefusesWritesIsAnIoError) {
    WINDOWS_SUITE_OR_SKIP(suite);
    for (const char* mode : {"--list", "--test-threads=1"}) {
        e2e::ExeRun run = e2e::run_program_with_stdout_to("/dev/full", "wine", {*suite, mode});
        EXPECT_EQ(run.code, 101u) << mode;
        EXPECT_TRUE(e2e::is_os_error(run.err, "error: io error when listing tests: ", "StorageFull", "\n")) << mode;
    }
}

TEST(WineE2eTest, OnAConsoleWithoutATerminalEntryTheTextAttributesColourTheResults) {
    WINDOWS_SUITE_OR_SKIP(suite);
    // Wine turns console attributes into escape sequences of its own on the
    // terminal it runs on; green and red come out as these.
    std::optional<e2e::ExeRun> passing = e2e::run_program_on_terminal("wine", {*suite, "--exact", "stdin_body_accepted"});
    if (!passing) GTEST_SKIP() << "script(1) cannot run here";
    EXPECT_EQ(passing->code, 0u) << passing->out;
    EXPECT_NE(passing->out.find("\x1b[32mok"), std::string::npos) << passing->out;

    std::optional<e2e::ExeRun> failing = e2e::run_program_on_terminal(
        "wine", {*suite, "--exact", "stdin_body_accepted"}, {{"TESTRUN_BIN_EXE_nimbrel", "C:\\nonexistent\\nimbrel.exe"}});
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->code, 101u) << failing->out;
    EXPECT_NE(failing->out.find("\x1b[31mFAILED"), std::string::npos) << failing->out;

    std::optional<e2e::ExeRun> plain =
        e2e::run_program_on_terminal("wine", {*suite, "--color", "never", "--exact", "stdin_body_accepted"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->out.find("\x1b[32m"), std::string::npos) << plain->out;
}

TEST(WineE2eTest, TextTypedAtAConsoleIsReadAsUtf8) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fixture = windows_program("console_fixture");
    // Typed: two lines, then Ctrl+Z on a line of its own, which ends the
    // input; the console gives each Enter as CR LF.
    const std::string typed = "h\u00e9\u20ac\U0001F600\nZ \x1a\n\x1a\nnever read\n";
    std::optional<e2e::ExeRun> run = e2e::run_program_on_terminal("wine", {*fixture, "read-typed", typed});
    if (!run) GTEST_SKIP() << "script(1) cannot run here";
    // The line the terminal shows ends there: nothing more was read.
    EXPECT_NE(without_cursor_toggles(run->out).find("read: 68 c3 a9 e2 82 ac f0 9f 98 80 0d 0a 5a 20 1a 0d 0a\r"),
              std::string::npos)
        << run->out;
}

TEST(WineE2eTest, AnUnfinishedCharacterReachesTheConsoleAsAReplacementAtTheEnd) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fixture = windows_program("console_fixture");
    for (const char* how : {"return", "exit"}) {
        std::optional<e2e::ExeRun> run = e2e::run_program_on_terminal("wine", {*fixture, "unfinished", how});
        if (!run) GTEST_SKIP() << "script(1) cannot run here";
        EXPECT_NE(without_cursor_toggles(run->out).find("abc\xEF\xBF\xBD"), std::string::npos) << how << run->out;
    }
}

TEST(WineE2eTest, CharactersSplitBetweenWritesReachTheConsoleWhole) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fixture = windows_program("console_fixture");
    // Two and three bytes, cut after each of their bytes: the console shows
    // each character once, and no replacement. (Wine's console draws any
    // character beyond U+FFFF as two replacements, whole or not, so pairs
    // are left to the ConsoleText tables.)
    std::optional<e2e::ExeRun> run = e2e::run_program_on_terminal("wine", {*fixture, "split"});
    if (!run) GTEST_SKIP() << "script(1) cannot run here";
    const std::string out = without_cursor_toggles(run->out);
    EXPECT_NE(out.find("x\xC3\xA9y\xE2\x82\xACz"), std::string::npos) << out;
    EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << out;
}

TEST(WineE2eTest, EscapeSequencesOnAConsoleTurnOnItsVirtualTerminalMode) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fixture = windows_program("console_fixture");
    // One console for both programs: the second tells how the first left it.
    // (Wine acts on no escape sequence and refuses no mode, so only the
    // mode shows what the suite did.)
    std::optional<e2e::ExeRun> run = e2e::run_program_on_terminal(
        "wine",
        {"cmd", "/c", wine_path(*suite), "--color", "always", "--exact", "stdin_body_accepted", "&", wine_path(*fixture),
         "escapes"},
        {{"MSYSCON", "mintty.exe"}});
    if (!run) GTEST_SKIP() << "script(1) cannot run here";
    // Wine draws the blanks around them as cursor moves of its own.
    const std::string out = without_cursor_toggles(run->out);
    EXPECT_NE(out.find("\x1b[32mok\x1b[0m"), std::string::npos) << out;
    EXPECT_NE(out.find("escape sequences: on"), std::string::npos) << out;

    // Without colour the console is left as it was.
    std::optional<e2e::ExeRun> plain = e2e::run_program_on_terminal(
        "wine",
        {"cmd", "/c", wine_path(*suite), "--color", "never", "--exact", "stdin_body_accepted", "&", wine_path(*fixture),
         "escapes"},
        {{"MSYSCON", "mintty.exe"}});
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->out.find("escape sequences: off"), std::string::npos) << plain->out;
}

TEST(WineE2eTest, AStackTraceNamesAModuleWhosePathIsLongerThanMaxPath) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fixture = windows_program("registry_fixture");
    // A copy of the fixture in a folder whose path is far beyond the 260
    // characters of MAX_PATH.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    std::filesystem::path deep = dir.path();
    for (char c = 'a'; c <= 'f'; ++c) deep /= std::string(50, c);
    std::filesystem::create_directories(deep);
    const std::filesystem::path copy = deep / "registry_fixture.exe";
    std::filesystem::copy_file(platform::path_from_utf8(*fixture), copy);
    const std::string module = wine_path(platform::utf8_of(copy));
    ASSERT_GT(module.size(), 300u);

    e2e::ExeRun run = e2e::run_program("wine", {platform::utf8_of(copy), "--exact", "fails_check"},
                                       {{"TESTRUN_BACKTRACE", "full"}});
    EXPECT_EQ(run.code, 101u) << run.err;
    EXPECT_NE(run.out.find(" in " + module + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\0'), std::string::npos) << run.out;
}

TEST(WineE2eTest, ALinkInAHomeIsNeverEntered) {
    WINDOWS_SUITE_OR_SKIP(suite);
    // Wine shows a host link to a directory as a reparse point, as Windows
    // shows a junction; removing the home must leave what it points to.
    namespace fs = std::filesystem;
    intake::TempDirHandle base = std::move(intake::make_temp_dir()).value();
    const fs::path target = base.path() / "target";
    const fs::path home = base.path() / "home";
    ASSERT_TRUE(platform::create_directories(target / "inner").ok());
    ASSERT_TRUE(platform::write_file(target / "keep", "x").ok());
    ASSERT_TRUE(platform::write_file(target / "inner" / "keep", "x").ok());
    ASSERT_TRUE(platform::create_directories(home / "sub").ok());
    ASSERT_TRUE(platform::write_file(home / "sub" / "f", "x").ok());
    fs::create_directory_symlink(target, home / "sub" / "junction");

    const e2e::ExeRun run = e2e::run_program("wine", {*windows_program("child_fixture"), "remove-tree", wine_path(platform::utf8_of(home))});
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_TRUE(platform::is_regular_file(target / "keep"));
    EXPECT_TRUE(platform::is_regular_file(target / "inner" / "keep"));
    EXPECT_FALSE(platform::exists(home / "sub" / "f")) << "the rest of the home goes: " << run.out;
    // Windows removes a junction as the link. Wine 8 has no call that removes
    // a host link (each one fails, or acts on what the link points to), so
    // the home stays there, and the error names it.
    if (platform::exists(home)) {
        EXPECT_NE(run.out.find("path: \"" + wine_path(platform::utf8_of(home)) + "\""), std::string::npos) << run.out;
    } else {
        EXPECT_EQ(run.out, "removed\n");
    }
}

// Linux processes of Windows programs whose environment holds `entry`:
// Wine hands a Windows program's environment to the Linux process it runs in.
std::vector<std::uint64_t> processes_with_environment_entry(const std::string& entry) {
    std::vector<std::uint64_t> found;
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        platform::Result<std::string> environment = platform::read_file(process.path() / "environ");
        if (!environment) continue;  // gone meanwhile, or not ours to read
        const std::string nul(1, '\0');
        if ((nul + *environment).find(nul + entry + nul) != std::string::npos) found.push_back(std::stoull(name));
    }
    return found;
}

TEST(WineE2eTest, CtrlCEndsEveryNimbrelWithItsHelperAndRemovesEveryHome) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fake = windows_program("fake_nimbrel");
    intake::TempDirHandle pids = std::move(intake::make_temp_dir()).value();
    const std::string pids_entry = "FAKE_NIMBREL_PIDS=" + wine_path(platform::utf8_of(pids.path()));
    platform::ChildSpec spec{"wine",
                             {*suite, "--test-threads", "3"},
                             {{"TESTRUN_BIN_EXE_nimbrel", wine_path(*fake)},
                              {"FAKE_NIMBREL_MODE", "linger"},
                              {"FAKE_NIMBREL_PIDS", wine_path(platform::utf8_of(pids.path()))}},
                             e2e::kRunnerVariables};
    platform::Result<platform::Child> run = platform::spawn_child(spec);
    ASSERT_TRUE(run.ok()) << run.error().describe();
    run->stdin_pipe().close();
    std::string out;
    std::string err;
    std::thread out_reader([&] { (void)run->stdout_pipe().read_to_end(out); });
    std::thread err_reader([&] { (void)run->stderr_pipe().read_to_end(err); });

    // Every case holds its home, its nimbrel and the nimbrel's helper.
    EXPECT_EQ(selftest::await_noted(pids.path(), 6, std::chrono::seconds(60)), 6u);
    const std::vector<std::uint64_t> linux_processes = processes_with_environment_entry(pids_entry);
    EXPECT_EQ(linux_processes.size(), 7u) << "the suite and each noted process show on Linux";

    // Wine hands a SIGINT to the program as the console's Ctrl+C.
    e2e::ExeRun interrupt = e2e::run_program("kill", {"-INT", std::to_string(run->id())});
    EXPECT_EQ(interrupt.code, 0u) << interrupt.err;
    // Ended by Ctrl+C: STATUS_CONTROL_C_EXIT, of which Linux sees the low byte.
    EXPECT_EQ(run->wait().value_or(9999), 0xC000013Au & 0xFFu) << err;
    out_reader.join();
    err_reader.join();
    EXPECT_EQ(out.find(" ... ok"), std::string::npos) << out;

    // A killed process takes a moment to go; the wait only guards against a hang.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const std::uint64_t pid : linux_processes) {
        EXPECT_TRUE(platform::wait_for_process_end(pid, give_up)) << "a nimbrel or a helper still runs: " << pid;
    }
    EXPECT_EQ(processes_with_environment_entry(pids_entry), std::vector<std::uint64_t>{}) << "a process started late";
    for (const auto& note : std::filesystem::directory_iterator(pids.path())) {
        const std::string home = platform::read_file(note.path()).value_or("");
        e2e::ExeRun linux_home = e2e::run_program("winepath", {"-u", home});
        std::string path = linux_home.out.substr(0, linux_home.out.find('\n'));
        ASSERT_FALSE(path.empty()) << home << linux_home.err;
        EXPECT_FALSE(std::filesystem::exists(path)) << "the home " << home << " is left";
    }
}

}  // namespace
