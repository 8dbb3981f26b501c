// The Windows executables, driven from Linux through Wine, for the checks
// that need the host's tools: the JUnit schema (xmllint), an output that
// refuses writes (/dev/full), a terminal (script) and Ctrl+C (a signal to
// Wine). They run when INTAKE_WINDOWS_BIN_DIR names the Windows build's bin
// directory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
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

// A Linux path as a Windows program under Wine names it.
std::string wine_path(const std::filesystem::path& path) {
    std::string text = "Z:" + platform::utf8_of(path);
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

// Linux processes of Windows programs whose environment holds `entry`:
// Wine hands a Windows program's environment to the Linux process it runs in.
std::size_t processes_with_environment_entry(const std::string& entry) {
    std::size_t found = 0;
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        platform::Result<std::string> environment = platform::read_file(process.path() / "environ");
        if (!environment) continue;  // gone meanwhile, or not ours to read
        const std::string nul(1, '\0');
        if ((nul + *environment).find(nul + entry + nul) != std::string::npos) ++found;
    }
    return found;
}

TEST(WineE2eTest, CtrlCEndsEveryNimbrelWithItsHelperAndRemovesEveryHome) {
    WINDOWS_SUITE_OR_SKIP(suite);
    std::optional<std::string> fake = windows_program("fake_nimbrel");
    intake::TempDirHandle pids = std::move(intake::make_temp_dir()).value();
    const std::string pids_entry = "FAKE_NIMBREL_PIDS=" + wine_path(pids.path());
    platform::ChildSpec spec{"wine",
                             {*suite, "--test-threads", "3"},
                             {{"TESTRUN_BIN_EXE_nimbrel", wine_path(platform::path_from_utf8(*fake))},
                              {"FAKE_NIMBREL_MODE", "linger"},
                              {"FAKE_NIMBREL_PIDS", wine_path(pids.path())}},
                             e2e::kRunnerVariables};
    platform::Result<platform::Child> run = platform::spawn_child(spec);
    ASSERT_TRUE(run.ok()) << run.error().describe();
    run->stdin_pipe().close();
    std::string out;
    std::string err;
    std::thread out_reader([&] { (void)run->stdout_pipe().read_to_end(out); });
    std::thread err_reader([&] { (void)run->stderr_pipe().read_to_end(err); });

    // Every case holds its home, its nimbrel and the nimbrel's helper.
    auto noted = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& note : std::filesystem::directory_iterator(pids.path())) ++n;
        return n;
    };
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (noted() < 6 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(noted(), 6u);
    EXPECT_EQ(processes_with_environment_entry(pids_entry), 7u) << "the suite and each noted process show on Linux";

    // Wine hands a SIGINT to the program as the console's Ctrl+C.
    e2e::ExeRun interrupt = e2e::run_program("kill", {"-INT", std::to_string(run->id())});
    EXPECT_EQ(interrupt.code, 0u) << interrupt.err;
    // Ended by Ctrl+C: STATUS_CONTROL_C_EXIT, of which Linux sees the low byte.
    EXPECT_EQ(run->wait().value_or(9999), 0xC000013Au & 0xFFu) << err;
    out_reader.join();
    err_reader.join();
    EXPECT_EQ(out.find(" ... ok"), std::string::npos) << out;

    // A killed process takes a moment to go; the wait only guards against a hang.
    give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (processes_with_environment_entry(pids_entry) > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(processes_with_environment_entry(pids_entry), 0u) << "a nimbrel or a helper still runs";
    for (const auto& note : std::filesystem::directory_iterator(pids.path())) {
        const std::string home = platform::read_file(note.path()).value_or("");
        e2e::ExeRun linux_home = e2e::run_program("winepath", {"-u", home});
        std::string path = linux_home.out.substr(0, linux_home.out.find('\n'));
        ASSERT_FALSE(path.empty()) << home << linux_home.err;
        EXPECT_FALSE(std::filesystem::exists(path)) << "the home " << home << " is left";
    }
}

}  // namespace
