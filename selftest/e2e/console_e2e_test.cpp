// The pretty and terse reports, their colours and the log file, as the built
// executables print them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/e2e/redirected_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Here the override variable is "1"; only its presence matters for the -Z gate.
const platform::EnvOverrides kUnstable{{"TESTRUN_ALLOW_UNSTABLE", "1"}};
// The fake nimbrel in accept-anything mode makes positional_mangled_body_rejected fail, while the
// other two cases still pass.
const platform::EnvOverrides kPositionalFails{{"TESTRUN_BIN_EXE_nimbrel", e2e::bin("fake_nimbrel")},
                                             {"FAKE_NIMBREL_MODE", "accept-anything"}};

using e2e::intake;

using e2e::fixture;

// getline drops the empty piece after a final line feed but keeps blank lines in the middle, so
// "b\n\na\n" sorts to "", "a", "b"; sorting makes the comparison ignore order.
std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What tput prints for a capability of xterm, or nothing without tput.
std::optional<std::string> xterm_capability(std::vector<std::string> capability) {
    // -T xterm makes tput describe xterm whatever TERM holds; a tput that cannot start comes back
    // from run_program with code 9999 and so also yields nullopt.
    capability.insert(capability.begin(), {"-T", "xterm"});
    e2e::ExeRun run = e2e::run_program("tput", std::move(capability));
    if (run.code != 0 || run.out.empty()) return std::nullopt;
    return run.out;
}

TEST(ConsoleE2eTest, APrettyRunOfTheThreeCasesAllPassing) {
    const std::string expected = e2e::golden("pretty_three_pass.txt");
    e2e::ExeRun serial = intake({"--test-threads", "1"});
    EXPECT_EQ(serial.code, 0u);
    EXPECT_EQ(e2e::normalise(serial.out), expected);
    EXPECT_EQ(serial.err, "");

    // In parallel each line is written whole, in the order the cases end.
    e2e::ExeRun parallel = intake({"--test-threads", "3"});
    EXPECT_EQ(parallel.code, 0u);
    const std::string out = e2e::normalise(parallel.out);
    EXPECT_TRUE(out.starts_with("\nrunning 3 tests\n")) << out;
    // The expected text from the blank line before "test result: " onward must close the parallel
    // output, and the header must open it; between them only the set of lines is compared.
    EXPECT_TRUE(out.ends_with(expected.substr(expected.find("\n\ntest result: ")))) << out;
    EXPECT_EQ(sorted_lines(out), sorted_lines(expected));
}

TEST(ConsoleE2eTest, AFailedCaseIsShownWithItsFailureReport) {
    e2e::ExeRun run = intake({"--test-threads", "1"}, kPositionalFails);
    EXPECT_EQ(run.code, 101u);
    // The check's position is masked, with the check's message as mask_check_position's second
    // argument, before the output is compared with the golden report.
    EXPECT_EQ(e2e::mask_check_position(e2e::normalise(run.out), "expected non-zero exit"),
              e2e::golden("pretty_positional_fails.txt"));
    EXPECT_EQ(run.err, "");
}

// With one thread, "test <name> ... " is written before the case runs, so its printed line follows
// on the same line; with two, the name line appears only once the case ends.
TEST(ConsoleE2eTest, WithOneThreadTheCaseNameComesBeforeWhatTheCasePrints) {
    struct Row {
        std::string threads;
        std::string lines;
    };
    for (const Row& row : std::vector<Row>{
             {"1", "test prints_and_passes ... out line\nok\n"},
             {"2", "out line\ntest prints_and_passes ... ok\n"},
         }) {
        // The filtered count of 17 is the fixture's 18 cases minus the one selected; the stderr
        // line is expected unchanged in both rows.
        e2e::ExeRun run = fixture({"--no-capture", "--test-threads", row.threads, "--exact", "prints_and_passes"});
        EXPECT_EQ(e2e::normalise(run.out), "\nrunning 1 test\n" + row.lines +
                                               "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; "
                                               "17 filtered out; finished in <T>s\n\n");
        EXPECT_EQ(run.err, "err line 42\n");
    }
}

TEST(ConsoleE2eTest, TerseRunsIgnoredCasesAndTimes) {
    struct Row {
        std::vector<std::string> args;
        std::uint32_t code;
        std::string out;  // normalised
    };
    // The counts argument ends with the filtered number, e.g. 2 passed + 1 failed + 15 filtered
    // make the fixture's 18.
    auto summary = [](std::string result, std::string counts) {
        return "\ntest result: " + result + ". " + counts + " filtered out; finished in <T>s\n\n";
    };
    // "2/3" marks two results written out of three before the failure takes its own line.
    const std::vector<Row> rows{
        // A failure after dots closes their line with a progress marker ...
        {{"-q", "--test-threads", "1", "--exact", "passes", "prints_and_passes", "returns_failure_text"},
         101,
         "\nrunning 3 tests\n.. 2/3\nreturns_failure_text --- FAILED\n\nfailures:\n\nfailures:\n    returns_failure_text\n" +
             summary("FAILED", "2 passed; 1 failed; 0 ignored; 0 measured; 15")},
        // ... and as the first result it needs none; the dots after it end
        // with the line feed that opens the failures section.
        {{"-q", "--test-threads", "1", "--exact", "returns_failure_text", "should_panic_plain"},
         101,
         "\nrunning 2 tests\nreturns_failure_text --- FAILED\n.\nfailures:\n\nfailures:\n    returns_failure_text\n" +
             summary("FAILED", "1 passed; 1 failed; 0 ignored; 0 measured; 16")},
        // Only terse adds the note of a single ignored case.
        {{"-q", "--exact", "ignored_with_message"},
         0,
         "\nrunning 1 test\ni" + summary("ok", "0 passed; 0 failed; 1 ignored; 0 measured; 17") +
             "test: ignored_with_message, ignore_message: not today\n\n"},
        {{"--exact", "ignored_with_message"},
         0,
         "\nrunning 1 test\ntest ignored_with_message ... ignored, not today\n" +
             summary("ok", "0 passed; 0 failed; 1 ignored; 0 measured; 17")},
        // Times for the cases that ran, in the pretty format only.
        {{"-Zunstable-options", "--report-time", "--test-threads", "1", "--exact", "ignored_plain", "passes"},
         0,
         "\nrunning 2 tests\ntest ignored_plain ... ignored\ntest passes ... ok <<T>s>\n" +
             summary("ok", "1 passed; 0 failed; 1 ignored; 0 measured; 16")},
        {{"-q", "-Zunstable-options", "--report-time", "--exact", "passes"},
         0,
         "\nrunning 1 test\n." + summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 17")},
    };
    for (const Row& row : rows) {
        e2e::ExeRun run = fixture(row.args);
        EXPECT_EQ(run.code, row.code) << row.out;
        // The code mismatch is labelled with the expected output, so a failure shows which row it
        // came from.
        EXPECT_EQ(e2e::normalise(run.out), row.out);
    }
}

// The expected sequences come from tput's xterm entry; when any of the four is missing the test is
// skipped rather than guessed.
TEST(ConsoleE2eTest, ColourAlwaysUsesTheSequencesOfTheTerminalEntry) {
    std::optional<std::string> green = xterm_capability({"setaf", "2"});
    std::optional<std::string> red = xterm_capability({"setaf", "1"});
    std::optional<std::string> yellow = xterm_capability({"setaf", "3"});
    std::optional<std::string> reset = xterm_capability({"sgr0"});
    if (!green || !red || !yellow || !reset) GTEST_SKIP() << "tput cannot describe xterm here";
    // Wraps text in a colour and always closes it with the xterm reset sequence.
    auto in = [&](const std::string& colour, const std::string& text) { return colour + text + *reset; };

    struct Entry {
        platform::EnvOverrides env;
        std::string green;
        std::string reset;
    };
    for (const Entry& entry : std::vector<Entry>{
             {{{"TERM", "xterm"}}, *green, *reset},
             // mintty's TERM may name no entry here: a built-in ANSI one stands in.
             {{{"TERM", "no-such-terminal"}, {"MSYSCON", "mintty.exe"}}, "\x1b[32m", "\x1b[0m"},
             {{{"TERM", "dumb"}}, "", ""},  // an entry without colours
         }) {
        e2e::ExeRun passed = intake({"--color", "always", "stdin_body_accepted"}, entry.env);
        // The coloured "ok" must appear twice: after the case name and in the summary.
        const std::string ok = entry.green + "ok" + entry.reset;
        EXPECT_EQ(e2e::normalise(passed.out), "\nrunning 1 test\ntest stdin_body_accepted ... " + ok +
                                                  "\n\ntest result: " + ok +
                                                  ". 1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; "
                                                  "finished in <T>s\n\n")
            << entry.env[0].second;
    }

    platform::EnvOverrides failing = kPositionalFails;
    failing.emplace_back("TERM", "xterm");
    // Without --exact the filter "positional" selects only positional_mangled_body_rejected,
    // leaving 2 filtered out.
    e2e::ExeRun failed = intake({"--color", "always", "positional"}, failing);
    const std::string out = e2e::normalise(failed.out);
    EXPECT_TRUE(out.starts_with("\nrunning 1 test\ntest positional_mangled_body_rejected ... " + in(*red, "FAILED") + "\n"))
        << out;
    EXPECT_TRUE(out.ends_with("\ntest result: " + in(*red, "FAILED") +
                              ". 0 passed; 1 failed; 0 ignored; 0 measured; 2 filtered out; finished in <T>s\n\n"))
        << out;

    // The time is yellow from the warn time of its kind on, red from the
    // critical time on (sleeps is an integration case).
    struct Row {
        std::string limits;
        std::string time;
    };
    // Limits are "warn,critical" in the integration variable; a 1 ms sleep stays under 10000,
    // reaches warn 0 but not critical 10000, and reaches both when both are 0.
    for (const Row& row : std::vector<Row>{
             {"10000,20000", " <<T>s>"},
             {"0,10000", in(*yellow, " <<T>s>")},
             {"0,0", in(*red, " <<T>s>")},
         }) {
        e2e::ExeRun timed = fixture({"-Zunstable-options", "--report-time", "--color", "always", "--exact", "sleeps"},
                                    {{"TERM", "xterm"}, {"FIXTURE_SLEEP_MS", "1"}, {"TESTRUN_TIME_INTEGRATION", row.limits}});
        // find is used because the run's output holds more than this line; the time must follow
        // the green "ok" directly.
        EXPECT_NE(e2e::normalise(timed.out).find("test sleeps ... " + in(*green, "ok") + row.time + "\n"), std::string::npos)
            << row.limits << "\n"
            << timed.out;
    }
}

TEST(ConsoleE2eTest, ColourAlwaysWithoutAnEntryIsAnsiInAPipeOrAFile) {
    // A CI log: no terminal database, TERM unset or unknown, and a viewer
    // that shows ANSI colours.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::string log = platform::utf8_of(dir.path() / "report.txt");
    // With no entry to read, the expected sequences are the built-in ANSI green and reset.
    const std::string ok = "\x1b[32mok\x1b[0m";
    const std::string expected = "\nrunning 1 test\ntest stdin_body_accepted ... " + ok + "\n\ntest result: " + ok +
                                 ". 1 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; finished in <T>s\n\n";
    const std::vector<std::string> args{"--color", "always", "stdin_body_accepted"};
    // The first environment leaves TERM unset; the second names a terminal with no entry.
    for (const platform::EnvOverrides& env : std::vector<platform::EnvOverrides>{{}, {{"TERM", "no-such-terminal"}}}) {
        const std::string term = env.empty() ? "TERM unset" : "TERM=" + env[0].second;
        e2e::ExeRun piped = intake(args, env);
        EXPECT_EQ(piped.code, 0u);
        EXPECT_EQ(e2e::normalise(piped.out), expected) << term;

        // The report is emptied before each run, so the second environment's check cannot pass on
        // text left by the first.
        ASSERT_TRUE(platform::write_file(dir.path() / "report.txt", "").ok());
        // Standard output goes to the file instead of a pipe; only the file's contents are
        // compared.
        e2e::ExeRun filed = e2e::run_exe_with_stdout_to(log, "new_alarm_intake", args, env);
        EXPECT_EQ(filed.code, 0u) << filed.err;
        EXPECT_EQ(e2e::normalise(e2e::read_text(dir.path() / "report.txt")), expected) << term;
    }
}

TEST(ConsoleE2eTest, OtherwiseColourNeedsACapturedRunOnATerminal) {
    struct Row {
        std::vector<std::string> args;
        bool on_terminal;
        bool coloured;
    };
    // Only a default run on a terminal is coloured: not a pipe, not --color never, and not auto
    // once --no-capture is given.
    const std::vector<Row> rows{
        {{}, false, false},
        {{"--color", "never"}, true, false},
        {{}, true, true},
        {{"--color", "auto", "--no-capture"}, true, false},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = row.args;
        args.push_back("stdin_body_accepted");
        std::optional<e2e::ExeRun> run = row.on_terminal
                                             ? e2e::run_exe_on_terminal("new_alarm_intake", args, {{"TERM", "xterm"}})
                                             : e2e::run_exe("new_alarm_intake", args, {{"TERM", "xterm"}});
        // Only the terminal runs can come back empty, and the first row is not one, so it is
        // checked even where script(1) is missing.
        if (!run) GTEST_SKIP() << "script(1) cannot run here";
        EXPECT_EQ(run->code, 0u);
        EXPECT_NE(run->out.find("test result: "), std::string::npos) << run->out;
        // Any escape byte in the output counts as colour.
        EXPECT_EQ(run->out.find('\x1b') != std::string::npos, row.coloured) << run->out;
    }
}

TEST(ConsoleE2eTest, AnOutputThatCannotBeWrittenStopsWithAnIoError) {
    if (platform::kWindows) {
        GTEST_SKIP() << "Windows has no device that refuses every write: WineE2eTest gives the Windows executables "
                        "/dev/full from the Linux side, and FatalErrorE2eTest closes their output";
    }
    // The same text is expected for help, a listing and a run alike, including its mention of
    // listing tests.
    const std::string full = "error: io error when listing tests: os error 28 (StorageFull): No space left on device\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"},
             {"--list"},
             {"--exact", "stdin_body_accepted"},
         }) {
        // /dev/full refuses every write, so the first write to standard output fails.
        e2e::ExeRun run = e2e::run_exe_with_stdout_to("/dev/full", "new_alarm_intake", args);
        EXPECT_EQ(run.code, 101u) << args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, full);
    }

    // A log file that cannot be written stops a listing after the entry it
    // could not log, and a run before the result it could not log (a result
    // is logged first); one that cannot be opened, before anything is shown.
    const std::string warning = "warning: `--logfile` is deprecated";
    // A /dev/full log lets the first entry reach standard output and then stops, so the entry is
    // shown before its log write fails.
    e2e::ExeRun unlisted = intake({"--logfile", "/dev/full", "--list"});
    EXPECT_EQ(unlisted.code, 101u);
    EXPECT_EQ(unlisted.out, "message_file_body_accepted: test\n");
    // The warning, lacking a line feed, runs straight into the error line.
    EXPECT_EQ(unlisted.err, warning + full);
    e2e::ExeRun unlogged = intake({"--logfile", "/dev/full", "--test-threads", "1", "--exact", "stdin_body_accepted"});
    EXPECT_EQ(unlogged.code, 101u);
    // The run stops after the case's name but before its result, since the result is logged first.
    EXPECT_EQ(unlogged.out, "\nrunning 1 test\ntest stdin_body_accepted ... ");
    EXPECT_EQ(unlogged.err, warning + full);
}

TEST(ConsoleE2eTest, ALogFileThatCannotBeOpenedStopsBeforeAnythingIsShown) {
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    // The directory "missing" is never created, so the log cannot be opened.
    const std::string missing = platform::utf8_of(dir.path() / "missing" / "run.log");
    e2e::ExeRun unopened = intake({"--logfile", missing, "--exact", "stdin_body_accepted"});
    EXPECT_EQ(unopened.code, 101u);
    EXPECT_EQ(unopened.out, "");
    // The system's error number and message are not pinned; only the kind NotFound and the quoted
    // path are.
    EXPECT_TRUE(e2e::is_os_error(unopened.err, "warning: `--logfile` is deprecatederror: io error when listing tests: ",
                                 "NotFound", "; path: \"" + missing + "\"\n"));
}

TEST(ConsoleE2eTest, TheLogFileHasOneLinePerResultOrEntryAndStartsEmpty) {
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::filesystem::path log = dir.path() / "run.log";
    // 4096 bytes of stale text, far longer than any log below, so a log not emptied first would
    // show leftovers.
    const std::string stale(4096, 'x');

    ASSERT_TRUE(platform::write_file(log, stale).ok());
    EXPECT_EQ(intake({"--logfile", platform::utf8_of(log), "--test-threads", "1"}).code, 0u);
    // Only results remain, one "ok <name>" line each, so the log was emptied before it was
    // written.
    EXPECT_EQ(e2e::read_text(log), "ok message_file_body_accepted\nok positional_mangled_body_rejected\nok stdin_body_accepted\n");

    ASSERT_TRUE(platform::write_file(log, stale).ok());
    EXPECT_EQ(intake({"--logfile", platform::utf8_of(log), "--list"}).code, 0u);
    EXPECT_EQ(e2e::read_text(log),
              "test message_file_body_accepted\ntest positional_mangled_body_rejected\ntest stdin_body_accepted\n");

    // Four cases cover a failure, an ignored case with a message, a pass, and a should-panic case
    // that did not panic; with --report-time the log lines carry times.
    EXPECT_EQ(fixture({"--logfile", platform::utf8_of(log), "-Zunstable-options", "--report-time", "--test-threads", "1",
                       "--exact", "fails_check", "ignored_with_message", "passes", "should_panic_no_panic"})
                  .code,
              101u);
    // The position keeps its backslashes on every platform, because normalise rewrites only
    // positions after "panicked at" and this line has none.
    EXPECT_EQ(e2e::normalise(e2e::read_text(log)),
              "failed fails_check <<T>s>\nignored: not today ignored_with_message\nok passes <<T>s>\n"
              "failed: test did not panic as expected at selftest\\fixtures\\registry_fixture.cpp:10:4 "
              "should_panic_no_panic <<T>s>\n");
}

}  // namespace
