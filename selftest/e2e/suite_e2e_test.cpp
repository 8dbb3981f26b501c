// The intake suite against our nimbrel and against nimbrels that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/terminfo_dirs.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/failure_blocks.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the built new_alarm_intake suite as a child process, against the real nimbrel or against
// fake_nimbrel in a named mode, and checks what it reports. Most tests read the failure report
// from the suite's stdout through e2e::reported_failure and then compare its message, its note
// flag and its source position. Exit code 0 means every selected case passed and 101 means a case
// failed. Other tests look at side effects: the layout and permissions of each case's temporary
// home, how the nimbrel path is chosen when no variable names it, and that no home is left in the
// temp directory afterwards. Each test that needs scratch space makes its own temporary directory,
// so the tests do not depend on one another.
const std::string kFake = e2e::bin("fake_nimbrel");

// The suite with nimbrel replaced by the fake in the given mode.
e2e::ExeRun run_suite_with(std::string mode, std::vector<std::string> args, platform::EnvOverrides extra = {}) {
    // TESTRUN_BIN_EXE_nimbrel swaps the fake in for nimbrel, and FAKE_NIMBREL_MODE picks its
    // behaviour. The extra entries go after these two, and the runner-wrapper test relies on a
    // later TESTRUN_BIN_EXE_nimbrel taking effect.
    platform::EnvOverrides env{{"TESTRUN_BIN_EXE_nimbrel", kFake}, {"FAKE_NIMBREL_MODE", std::move(mode)}};
    env.insert(env.end(), extra.begin(), extra.end());
    return e2e::run_exe("new_alarm_intake", std::move(args), env);
}

// Line numbers start at 1: the loop reads `number` lines and keeps the last one, so source_line(3)
// returns the third line and source_line(0) returns an empty string.
std::string source_line(std::uint64_t number) {
    std::ifstream source(selftest::source_file("tests/new_alarm_intake.cpp"));
    std::string line;
    for (std::uint64_t i = 0; i < number && std::getline(source, line); ++i) {
    }
    return line;
}

// The report names the suite's source and the position of the failing
// check: the call that raised it (its name, or the parenthesis after it).
void expect_check_position(const e2e::ReportedFailure& failure, std::string_view call = "raise_case_failure") {
    EXPECT_EQ(failure.file, e2e::kSuiteSource);
    std::string line = source_line(failure.line);
    std::size_t at = line.find(call);
    ASSERT_NE(at, std::string::npos) << line;
    // The report's column counts from 1 while find counts from 0. For "    raise_case_failure("
    // the find gives 4, so the column must be 5 (the name) or 5 + 18 = 23 (the parenthesis).
    EXPECT_TRUE(failure.column == at + 1 || failure.column == at + call.size() + 1) << line << " @" << failure.column;
}

TEST(SuiteTest, AllThreeCasesPassAgainstOurNimbrel) {
    // No overrides, so the suite finds the real nimbrel itself.
    e2e::ExeRun run = e2e::run_exe("new_alarm_intake", {});
    EXPECT_EQ(run.code, 0u) << run.out << run.err;
    EXPECT_NE(run.out.find("test result: ok. 3 passed; 0 failed;"), std::string::npos) << run.out;
}

TEST(SuiteTest, FailureMessagesOfEveryCheck) {
    struct Row {
        const char* mode;
        const char* name;
        std::string message;
    };
    // The literal is split after the first escape because "\xBDb" would read b as one more hex
    // digit of that escape.
    const std::string invalid_text = "a\xEF\xBF\xBD" "b NEW-ALARM-INVALID \xEF\xBF\xBD c\n";
    // Each row is a fake mode, one case name and the exact message expected. The stdin case
    // reports stdout and stderr while the message-file case reports only stderr. The two
    // count-stdin rows (19 bytes and 0 bytes) show that only the stdin case feeds a body on stdin.
    for (const Row& row : std::vector<Row>{
             {"exit2", "stdin_body_accepted",
              "expected success; status=ExitStatus(ExitStatus(2)) stdout=boom out\n stderr=boom err\n"},
             {"exit2", "message_file_body_accepted", "expected success; status=ExitStatus(ExitStatus(2)) stderr=boom err\n"},
             {"marker-on-stdout", "stdin_body_accepted", "expected scheduled status; stderr=nothing to see\n"},
             {"marker-on-stdout", "message_file_body_accepted", "expected scheduled status; stderr=nothing to see\n"},
             {"accept-anything", "positional_mangled_body_rejected", "expected non-zero exit; stderr=NEW-ALARM-SCHEDULED\n"},
             {"exit2", "positional_mangled_body_rejected", "expected rejection diagnostic; stderr=boom err\n"},
             {"invalid-utf8", "stdin_body_accepted",
              "expected success; status=ExitStatus(ExitStatus(1)) stdout= stderr=" + invalid_text},
             {"count-stdin", "stdin_body_accepted",
              "expected success; status=ExitStatus(ExitStatus(1)) stdout= stderr=NEW-ALARM-INVALID read 19 bytes\n"},
             {"count-stdin", "message_file_body_accepted",
              "expected success; status=ExitStatus(ExitStatus(1)) stderr=NEW-ALARM-INVALID read 0 bytes\n"},
         }) {
        // --exact with one name runs only that case. That is why the summary checked below counts
        // the other two cases as "2 filtered out".
        e2e::ExeRun run = run_suite_with(row.mode, {"--exact", row.name});
        EXPECT_EQ(run.code, 101u) << row.mode << " " << row.name;
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, row.name);
        ASSERT_TRUE(failure.has_value()) << run.out;
        EXPECT_EQ(failure->message, row.message) << row.mode << " " << row.name;
        EXPECT_TRUE(failure->has_note);
        // Every row fails through raise_case_failure, which is the default call.
        expect_check_position(*failure);
        EXPECT_NE(run.out.find("test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 2 filtered out;"),
                  std::string::npos);
    }
}

TEST(SuiteTest, NimbrelsThatAnswerAcceptablyPass) {
    struct Row {
        const char* mode;
        const char* filter;
    };
    // Filters here are passed without --exact, so body_accepted selects both cases whose names
    // contain it, while a full name selects just that case.
    for (const Row& row : std::vector<Row>{
             {"accept-mid-line", "body_accepted"},
             {"never-read-stdin", "stdin_body_accepted"},
             {"flood", "body_accepted"},
             {"invalid-utf8", "positional_mangled_body_rejected"},
             {"only-invalid", "positional_mangled_body_rejected"},
             {"only-msys", "positional_mangled_body_rejected"},
             {"count-stdin", "positional_mangled_body_rejected"},
         }) {
        // Exit 0 means each selected case accepted the mode's quirk as a valid answer.
        e2e::ExeRun run = run_suite_with(row.mode, {row.filter});
        EXPECT_EQ(run.code, 0u) << row.mode << "\n" << run.out;
    }
}

TEST(SuiteTest, NimbrelSeesItsIsolatedHome) {
    // In describe-home mode the fake lists its arguments, environment and home tree on stderr and
    // then fails, so that listing shows up in the failure message.
    e2e::ExeRun run = run_suite_with("describe-home", {"--exact", "message_file_body_accepted"});
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "message_file_body_accepted");
    ASSERT_TRUE(failure.has_value()) << run.out;
    // The offsets 7 and 5 are the lengths of "stderr=" and "HOME="; the home path runs up to the
    // next newline.
    std::string described = failure->message.substr(failure->message.find("stderr=") + 7);
    std::size_t home_at = described.find("HOME=") + 5;
    std::string home = described.substr(home_at, described.find('\n', home_at) - home_at);
    const fs::path home_path = platform::path_from_utf8(home);
    fs::path temp = fs::temp_directory_path();
    if (!temp.has_filename()) temp = temp.parent_path();  // Windows ends it with a separator
    // The home must be a direct child of the system temp directory, and its name must begin with
    // ".tmp".
    EXPECT_EQ(home_path.parent_path(), temp);
    EXPECT_EQ(platform::utf8_of(home_path.filename()).substr(0, 4), ".tmp");
    // settings.json shows the build's path of nimbrel with forward slashes.
    std::string nimbrel = e2e::bin("nimbrel");
    std::replace(nimbrel.begin(), nimbrel.end(), '\\', '/');
    // Directories appear with a trailing slash and files with their contents in angle brackets.
    // HOME and USERPROFILE both hold the home, and SPT_HOME holds its spt folder. settings.json is
    // expected to name the built nimbrel, not the fake that the variable points at.
    EXPECT_EQ(described, "arg[1]=new-alarm\narg[2]=test-id\narg[3]=+1h\narg[4]=--message-file\narg[5]=" +
                             platform::utf8_of(home_path / "msg.txt") + "\nHOME=" + home + "\nUSERPROFILE=" + home +
                             "\nSPT_HOME=" + platform::utf8_of(home_path / "spt") + "\nfile .claude/\nfile .claude/LIVE_AGENT_IDS.json <{\"ids\":[],\"last_used\":\"\"}>\n"
                             "file .claude/settings.json <{\"env\":{\"NIMBREL\":\"" + nimbrel + "\",\"LIVE\":\"" +
                             nimbrel + " live\"},\"hooks\":{}}>\nfile msg.txt <reminder from file\n>\nfile spt/\n");
    // The home is deleted even though the case failed.
    EXPECT_FALSE(fs::exists(home_path)) << "the home is removed after a failing case";
}

TEST(SuiteTest, TheRunnerWrapperComesFirstThenNimbrelThenTheArguments) {
    // The wrapper's value holds a program plus an argument, and the fake, as the wrapper, prints
    // the argument list it received. The second TESTRUN_BIN_EXE_nimbrel points back at the real
    // binary, so that path shows up as arg[2].
    e2e::ExeRun run = run_suite_with("describe-home", {"--exact", "positional_mangled_body_rejected"},
                                     {{std::string(intake::runner_wrapper_variable()), kFake + " --wrapped"},
                                      {"TESTRUN_BIN_EXE_nimbrel", e2e::bin("nimbrel")}});
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "positional_mangled_body_rejected");
    ASSERT_TRUE(failure.has_value()) << run.out;
    // Only the text before "HOME=" is compared, because the home path changes from run to run.
    // "--" comes before the positional body.
    EXPECT_EQ(failure->message.substr(0, failure->message.find("HOME=")),
              "expected rejection diagnostic; stderr=arg[1]=--wrapped\narg[2]=" + e2e::bin("nimbrel") +
                  "\narg[3]=new-alarm\narg[4]=test-id\narg[5]=+1h\narg[6]=--\narg[7]=C:/Program Files/Git/gsd-plan-phase 19\n");
}

TEST(SuiteTest, NimbrelThatCannotBeFoundOrStarted) {
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const fs::path not_executable = dir.path() / "not-executable";
    // The file is a script the OS refuses to start: the error kind is PermissionDenied on POSIX
    // and ExecutableFormat on Windows.
    ASSERT_TRUE(platform::write_file(not_executable, "#!/bin/sh\n").ok());
    const std::string dir_text = platform::utf8_of(dir.path());
    const std::string not_executable_text = platform::utf8_of(not_executable);
    const std::string refused_kind = platform::kWindows ? "ExecutableFormat" : "PermissionDenied";
    struct Row {
        std::string path;
        std::string message;  // or the lead of an error description of this kind
        std::string kind;
        std::string_view call;
    };
    // A directory and a path that does not exist are both reported as NotAFile, and the check
    // position is at nimbrel_home_command. The unstartable file fails at spawn instead, and is
    // reported through raise_case_failure.
    for (const Row& row : std::vector<Row>{
             {dir_text, "an operation returned an error: NotAFile(\"" + dir_text + "\")", "", "nimbrel_home_command"},
             {e2e::nowhere("nimbrel"), "an operation returned an error: NotAFile(\"" + e2e::nowhere("nimbrel") + "\")", "",
              "nimbrel_home_command"},
             {not_executable_text, "spawn nimbrel: ", refused_kind, "raise_case_failure"},
         }) {
        e2e::ExeRun run =
            e2e::run_exe("new_alarm_intake", {"--exact", "stdin_body_accepted"}, {{"TESTRUN_BIN_EXE_nimbrel", row.path}});
        EXPECT_EQ(run.code, 101u);
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "stdin_body_accepted");
        ASSERT_TRUE(failure.has_value()) << run.out;
        // An empty kind means the message must match exactly; otherwise only the lead, the error
        // kind and the path suffix are checked, because OS error wording varies.
        if (row.kind.empty()) {
            EXPECT_EQ(failure->message, row.message);
        } else {
            EXPECT_TRUE(e2e::is_os_error(failure->message, row.message, row.kind, "; path: \"" + not_executable_text + "\""));
        }
        expect_check_position(*failure, row.call);
    }
}

TEST(SuiteTest, WithoutTheVariableTheSuiteLooksBesideItselfAndAboveDeps) {
    intake::TempDirHandle temp = std::move(intake::make_temp_dir()).value();
    // In a folder whose name has blanks and letters beyond ASCII, which the
    // path of nimbrel carries through to its settings.
    const fs::path folder = temp.path() / platform::path_from_utf8("the su\xC3\xAFte \xC3\xA9t\xC3\xA9 \xE5\x90\x8D\xE5\x89\x8D");
    ASSERT_TRUE(platform::create_directories(folder / "deps").ok()) << platform::utf8_of(folder);
    const std::string suffix(platform::executable_suffix());
    // The copy in deps passes only if it finds the nimbrel copied into the folder one level up.
    fs::copy_file(selftest::built_program("new_alarm_intake"), folder / "deps" / ("new_alarm_intake" + suffix));
    fs::copy_file(selftest::built_program("new_alarm_intake"), folder / ("new_alarm_intake" + suffix));
    fs::copy_file(selftest::built_program("nimbrel"), folder / ("nimbrel" + suffix));

    intake::CommandSpec from_deps;
    from_deps.program = folder / "deps" / ("new_alarm_intake" + suffix);
    // Removing the runner variables stops this test's own environment from leaking a nimbrel path
    // into the child.
    for (const std::string& variable : e2e::kRunnerVariables) from_deps.remove_env(variable);
    platform::Result<intake::CommandResult> passed = intake::run_command(from_deps);
    ASSERT_TRUE(passed.ok());
    EXPECT_EQ(passed->exit_code, 0u) << passed->stdout_bytes;

    // With nimbrel removed there is none beside the second copy, so its case has to fail with the
    // hint.
    fs::remove(folder / ("nimbrel" + suffix));
    intake::CommandSpec alone;
    alone.program = folder / ("new_alarm_intake" + suffix);
    alone.add_args({"--exact", "stdin_body_accepted"});
    for (const std::string& variable : e2e::kRunnerVariables) alone.remove_env(variable);
    // Two unrelated TESTRUN_BIN_EXE_ variables give the hint names to list: "helper" and "other".
    alone.set_env("TESTRUN_BIN_EXE_helper", "/x").set_env("TESTRUN_BIN_EXE_other", "/y");
    platform::Result<intake::CommandResult> failed = intake::run_command(alone);
    ASSERT_TRUE(failed.ok());
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(failed->stdout_bytes, "stdin_body_accepted");
    ASSERT_TRUE(failure.has_value()) << failed->stdout_bytes;
    EXPECT_EQ(failure->message,
              "`TESTRUN_BIN_EXE_nimbrel` is unset\nhint: the binaries available here are \"helper\", \"other\"");
}

TEST(SuiteTest, ARelativeBinaryPathIsTakenAgainstTheCurrentDirectoryAndNeverSearchedFor) {
    // A nimbrel that fails in the current directory, our own on the search
    // path (and beside the suite): the suite must run the first.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    // The bare file name has no directory part, so it could be resolved either against the working
    // directory or through PATH.
    const std::string nimbrel = "nimbrel" + std::string(platform::executable_suffix());
    ASSERT_TRUE(platform::create_directories(dir.path() / "here").ok());
    ASSERT_TRUE(platform::create_directories(dir.path() / "on_path").ok());
    fs::copy_file(selftest::built_program("fake_nimbrel"), dir.path() / "here" / nimbrel);
    fs::copy_file(selftest::built_program("nimbrel"), dir.path() / "on_path" / nimbrel);
    // on_path goes first in PATH, so a PATH search would find the real nimbrel and pass. The exit2
    // failure expected below shows that the fake in "here" was run.
    const std::string path = platform::utf8_of(dir.path() / "on_path") + platform::path_list_separator() +
                             platform::get_env("PATH").value_or("");

    platform::ChildSpec spec{selftest::built_program("new_alarm_intake"),
                             {"--exact", "stdin_body_accepted"},
                             {{"TESTRUN_BIN_EXE_nimbrel", nimbrel}, {"FAKE_NIMBREL_MODE", "exit2"}, {"PATH", path}},
                             e2e::kRunnerVariables};
    spec.working_directory = dir.path() / "here";
    e2e::ExeRun run = e2e::run_spec(spec);
    EXPECT_EQ(run.code, 101u) << run.out << run.err;
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "stdin_body_accepted");
    ASSERT_TRUE(failure.has_value()) << run.out;
    EXPECT_EQ(failure->message, "expected success; status=ExitStatus(ExitStatus(2)) stdout=boom out\n stderr=boom err\n");
}

TEST(SuiteTest, ATemporaryDirectoryThatIsNotThereIsNamedWithTheHomeAttempted) {
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const fs::path missing = dir.path() / "missing";
    // The temp-directory variables point at a directory that does not exist.
    e2e::ExeRun run = e2e::run_exe("new_alarm_intake", {"--exact", "stdin_body_accepted"}, e2e::temp_dir_env(missing));
    EXPECT_EQ(run.code, 101u);
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "stdin_body_accepted");
    ASSERT_TRUE(failure.has_value()) << run.out;
    const std::string& message = failure->message;
    const std::string attempted = "; path: \"" + platform::utf8_of(missing / ".tmp");
    const std::size_t at = message.find(attempted);
    ASSERT_NE(at, std::string::npos) << message;
    // The attempted home is missing/.tmp followed by six characters and then the closing quote,
    // and the message must end there.
    EXPECT_EQ(message.size(), at + attempted.size() + 6 + 1) << message;  // six letters, then the quote
    // The text before the path must be an OS error of kind NotFound.
    EXPECT_TRUE(e2e::is_os_error(message.substr(0, at), "an operation returned an error: ", "NotFound", ""));

}

TEST(SuiteTest, AnEmptyTmpdirCountsAsUnsetAndTheHomesGoToTmp) {
    if (platform::kWindows) GTEST_SKIP() << "TMPDIR is POSIX's";
    // Run from a scratch directory, where a home made relative to nothing
    // would land.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    // In the sh -c script, "sh" becomes $0, the scratch directory $1 and the suite $2. cd followed
    // by exec runs the suite in that directory with TMPDIR set to an empty string.
    e2e::ExeRun run = e2e::run_program(
        "sh", {"-c", "cd \"$1\" && exec \"$2\" --exact message_file_body_accepted", "sh",
               platform::utf8_of(dir.path()), e2e::bin("new_alarm_intake")},
        {{"TMPDIR", ""}, {"TESTRUN_BIN_EXE_nimbrel", kFake}, {"FAKE_NIMBREL_MODE", "describe-home"}});
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "message_file_body_accepted");
    ASSERT_TRUE(failure.has_value()) << run.out << run.err;
    const std::size_t home_at = failure->message.find("\nHOME=");
    ASSERT_NE(home_at, std::string::npos) << failure->message;
    // 15 characters is the length of "\nHOME=/tmp/.tmp". A home that had fallen back to a relative
    // path would have landed under the scratch directory.
    EXPECT_EQ(failure->message.substr(home_at, 15), "\nHOME=/tmp/.tmp") << failure->message;
}

TEST(SuiteTest, HomesArePrivateWhateverTheUmaskAndNimbrelHoldsOnlyItsThreeStreams) {
    if (platform::kWindows) GTEST_SKIP() << "umask, permission bits and inherited descriptors are POSIX's";
    // As a user would: a shell with a lax umask and a descriptor opened
    // without close-on-exec, which the suite itself then inherits.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    // umask 022 would leave new files readable by group and others, and "exec 7>" opens descriptor
    // 7 without close-on-exec, so the suite inherits it. describe-access makes the fake report
    // permission modes.
    e2e::ExeRun run = e2e::run_program(
        "sh", {"-c", "umask 022; exec 7>\"$1\"; exec \"$2\" --exact message_file_body_accepted", "sh",
               platform::utf8_of(dir.path() / "held"), e2e::bin("new_alarm_intake")},
        {{"TESTRUN_BIN_EXE_nimbrel", kFake}, {"FAKE_NIMBREL_MODE", "describe-access"}});
    std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, "message_file_body_accepted");
    ASSERT_TRUE(failure.has_value()) << run.out << run.err;
    // The expected report lists only modes: 700 for each directory and 600 for each file, despite
    // the umask, and it says nothing about descriptor 7.
    EXPECT_EQ(failure->message,
              "expected success; status=ExitStatus(ExitStatus(1)) stderr=mode . 700\nmode .claude 700\n"
              "mode .claude/LIVE_AGENT_IDS.json 600\nmode .claude/settings.json 600\nmode msg.txt 600\nmode spt 700\n");
}

TEST(SuiteTest, NoHomeIsLeftBehindPassingOrFailing) {
    intake::TempDirHandle tmp = std::move(intake::make_temp_dir()).value();
    platform::EnvOverrides env = e2e::temp_dir_env(tmp.path());
    // A passing run with the real nimbrel, then a failing run with the exit2 fake, both use the
    // same temp directory, which has to be empty afterwards.
    EXPECT_EQ(e2e::run_exe("new_alarm_intake", {}, env).code, 0u);
    env.emplace_back("TESTRUN_BIN_EXE_nimbrel", kFake);
    env.emplace_back("FAKE_NIMBREL_MODE", "exit2");
    EXPECT_EQ(e2e::run_exe("new_alarm_intake", {}, env).code, 101u);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
