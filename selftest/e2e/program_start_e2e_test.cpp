// What is started, and how: a bare name only from PATH, never a batch file
// (whose arguments cmd.exe would read as commands), extended-length and
// device paths, text that is not valid Unicode, and the error mode that
// keeps a crash from waiting on a dialog box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/failure_blocks.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kCases = {"message_file_body_accepted", "positional_mangled_body_rejected",
                                         "stdin_body_accepted"};
const std::string kReplacement = "\xEF\xBF\xBD";
// A lone surrogate (U+D800) as the platform's text carries it (WTF-8), and
// as a report shows it: not valid Unicode, each byte replaced.
const std::string kLoneSurrogate = "\xED\xA0\x80";
const std::string kLoneSurrogateShown = kReplacement + kReplacement + kReplacement;

#define WINDOWS_ONLY(why) \
    if (!platform::kWindows) GTEST_SKIP() << why

intake::TempDirHandle temp_dir() { return std::move(intake::make_temp_dir()).value(); }

TEST(ProgramStartTest, ABareNameIsLookedUpOnPathAloneNeverInTheCurrentDirectory) {
    // The current directory holds a "program" that cannot start; PATH holds
    // one that can. A child that looks up the bare name must start the second.
    intake::TempDirHandle dir = temp_dir();
    const std::string probe = "probe" + std::string(platform::executable_suffix());
    ASSERT_TRUE(platform::create_directories(dir.path() / "here").ok());
    ASSERT_TRUE(platform::create_directories(dir.path() / "on_path").ok());
    ASSERT_TRUE(platform::write_file(dir.path() / "here" / probe, "no program\n").ok());
    fs::copy_file(selftest::built_program("child_fixture"), dir.path() / "on_path" / probe);

    platform::ChildSpec spec{selftest::built_program("child_fixture"),
                             {"spawn", "probe", "args", "found on PATH"},
                             {{"PATH", platform::utf8_of(dir.path() / "on_path")}},
                             {}};
    spec.working_directory = dir.path() / "here";
    e2e::ExeRun run = e2e::run_spec(spec);
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.out, "found on PATH\n");
}

TEST(ProgramStartTest, ABatchFileIsNeverStarted) {
    WINDOWS_ONLY("only Windows starts a batch file through cmd.exe");
    intake::TempDirHandle dir = temp_dir();
    const fs::path ran = dir.path() / "ran.txt";
    ASSERT_TRUE(platform::write_file(dir.path() / "tool.cmd", "@echo off\r\necho.ran>\"%~dp0ran.txt\"\r\n").ok());
    const std::string tool = platform::utf8_of(dir.path() / "tool.cmd");
    struct Row {
        std::string program;
        platform::EnvOverrides env;
        std::string named;  // the path the refusal names
    };
    for (const Row& row : std::vector<Row>{
             {tool, {}, tool},
             {platform::utf8_of(dir.path() / "TOOL.CMD."), {}, platform::utf8_of(dir.path() / "TOOL.CMD")},
             {"tool.cmd", {{"PATH", platform::utf8_of(dir.path())}}, tool},
         }) {
        e2e::ExeRun run = e2e::run_spec({selftest::built_program("child_fixture"), {"spawn", row.program}, row.env, {}});
        EXPECT_EQ(run.code, 70u) << row.program;
        EXPECT_EQ(run.err,
                  "ExecutableFormat: a batch file runs through cmd.exe, which would read its arguments as commands; "
                  "start the program itself; path: \"" + row.named + "\"\n");
        EXPECT_FALSE(platform::exists(ran)) << row.program;
    }
}

TEST(ProgramStartTest, TheSuiteRefusesABatchFileAndNoArgumentBecomesACommand) {
    WINDOWS_ONLY("only Windows starts a batch file through cmd.exe");
    // A temporary directory such as a user name with "&" gives: unquoted, cmd.exe
    // would run echo.INJECTED; %PATH% expands and ^ escapes even where quoted.
    intake::TempDirHandle outer = temp_dir();
    const fs::path dir = outer.path() / "a&echo.INJECTED&x%PATH%^c";
    ASSERT_TRUE(platform::create_directory(dir).ok());
    const std::string batch = "@echo off\r\necho.ran>\"%~dp0ran.txt\"\r\necho.NEW-ALARM-SCHEDULED 1>&2\r\n";
    for (const char* name : {"nimbrel.cmd", "run.BAT"}) ASSERT_TRUE(platform::write_file(dir / name, batch).ok());
    const std::string nimbrel_cmd = platform::utf8_of(dir / "nimbrel.cmd");
    const std::string run_bat = platform::utf8_of(dir / "run.BAT");
    const std::string wrapper(intake::runner_wrapper_variable());
    struct Row {
        platform::EnvOverrides env;
        std::string named;
        std::string variable;
    };
    for (const Row& row : std::vector<Row>{
             {{{"TESTRUN_BIN_EXE_nimbrel", nimbrel_cmd}}, nimbrel_cmd, "TESTRUN_BIN_EXE_nimbrel"},
             {{{"TESTRUN_BIN_EXE_nimbrel", e2e::bin("nimbrel")}, {wrapper, run_bat + " --wrapped"}}, run_bat, wrapper},
         }) {
        platform::EnvOverrides env = e2e::temp_dir_env(dir);
        env.insert(env.end(), row.env.begin(), row.env.end());
        e2e::ExeRun run = e2e::run_exe("new_alarm_intake", {}, env);
        EXPECT_EQ(run.code, 101u) << run.out << run.err;
        for (const std::string& name : kCases) {
            std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, name);
            ASSERT_TRUE(failure.has_value()) << run.out;
            EXPECT_EQ(failure->message, "an operation returned an error: BatchFile(\"" + row.named +
                                            "\"): a batch file runs through cmd.exe, which would read its arguments "
                                            "as commands; point `" + row.variable + "` at the program itself");
        }
        EXPECT_EQ((run.out + run.err).find("INJECTED\r\n"), std::string::npos) << run.out << run.err;
        EXPECT_FALSE(platform::exists(dir / "ran.txt"));
    }
    // Nothing but the two batch files: no home is left behind.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) left.push_back(platform::utf8_of(entry.path().filename()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"nimbrel.cmd", "run.BAT"}));
}

TEST(ProgramStartTest, ExtendedLengthAndDevicePathsRunTheProgramTheyName) {
    WINDOWS_ONLY("extended-length and device paths are Windows'");
    for (const char* prefix : {"\\\\?\\", "\\\\.\\"}) {
        e2e::ExeRun run = e2e::run_exe("new_alarm_intake", {}, {{"TESTRUN_BIN_EXE_nimbrel", prefix + e2e::bin("nimbrel")}});
        EXPECT_EQ(run.code, 0u) << prefix << "\n" << run.out;
        EXPECT_NE(run.out.find("test result: ok. 3 passed; 0 failed;"), std::string::npos) << run.out;
    }
}

TEST(ProgramStartTest, ALoneSurrogateInThePathsEndsInAnErrorThatNamesThePath) {
    WINDOWS_ONLY("only a UTF-16 system has lone surrogates; a Windows parent can set one");
    // The binary path variable: no such file, and the lookup error says which.
    const fs::path nimbrel = selftest::built_program("nimbrel");
    const std::string odd_nimbrel = platform::utf8_of(nimbrel.parent_path()) + "\\nimbrel" + kLoneSurrogate + ".exe";
    e2e::ExeRun lookup = e2e::run_exe("new_alarm_intake", {"--exact", "stdin_body_accepted"},
                                      {{"TESTRUN_BIN_EXE_nimbrel", odd_nimbrel}});
    std::optional<e2e::ReportedFailure> not_a_file = e2e::reported_failure(lookup.out, "stdin_body_accepted");
    ASSERT_TRUE(not_a_file.has_value()) << lookup.out;
    EXPECT_EQ(not_a_file->message, "an operation returned an error: NotAFile(\"" + platform::utf8_of(nimbrel.parent_path()) +
                                       "\\nimbrel" + kLoneSurrogateShown + ".exe\")");

    // The temporary directory: the homes run there, or the system refuses
    // the name and the error shows the home that was attempted.
    intake::TempDirHandle dir = temp_dir();
    const std::string odd_temp = platform::utf8_of(dir.path()) + "\\tmp" + kLoneSurrogate;
    (void)platform::create_directory(platform::path_from_utf8(odd_temp));
    e2e::ExeRun run = e2e::run_exe("new_alarm_intake", {}, e2e::temp_dir_env(platform::path_from_utf8(odd_temp)));
    if (run.code == 0) {
        EXPECT_NE(run.out.find("test result: ok. 3 passed; 0 failed;"), std::string::npos) << run.out;
        return;
    }
    for (const std::string& name : kCases) {
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, name);
        ASSERT_TRUE(failure.has_value()) << run.out;
        const std::string shown = platform::utf8_of(dir.path()) + "\\tmp" + kLoneSurrogateShown + "\\.tmp";
        EXPECT_EQ(failure->message.rfind("an operation returned an error: os error ", 0), 0u) << failure->message;
        EXPECT_NE(failure->message.find("; path: \"" + shown), std::string::npos) << failure->message;
    }
}

TEST(ProgramStartTest, TheRunnerTurnsTheErrorDialogsOffAtStartUp) {
    WINDOWS_ONLY("only Windows has error dialogs");
    // Children inherit the mode on Windows; Wine gives each process its own,
    // so the runner's own mode is what every system shows.
    intake::TempDirHandle dir = temp_dir();
    const fs::path marker = dir.path() / "marker";
    e2e::ExeRun run = e2e::run_exe("registry_fixture", {"--exact", "writes_marker"},
                                   {{"FIXTURE_MARKER", platform::utf8_of(marker)}});
    ASSERT_EQ(run.code, 0u) << run.out;
    const std::string text = platform::read_file(marker).value_or("");
    const std::string lead = "started; error mode ";
    ASSERT_EQ(text.rfind(lead, 0), 0u) << text;
    const unsigned long mode = std::stoul(text.substr(lead.size()));
    // SEM_FAILCRITICALERRORS (1) and SEM_NOGPFAULTERRORBOX (2).
    EXPECT_EQ(mode & 3u, 3u) << text;
}

}  // namespace
