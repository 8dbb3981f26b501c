/*
 * Tests the path colour takes to the screen. should_use_color decides whether to colour at all.
 * terminal_colors and terminfo lookups turn a terminal entry into escape sequences.
 * choose_color_way picks entry sequences or console attributes for standard output, and Terminal
 * writes coloured pieces through whatever it was given. Fake ConsoleColoring and StdoutConsole
 * classes write their attribute changes into the same StringStream as the text, so their order can
 * be checked. PrettyReport and TerseReport output is then checked through marker_colors, which
 * turns each colour into a readable tag.
 */
#include "runner/console/terminal.hpp"

#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "runner/console/pretty_report.hpp"
#include "runner/console/terse_report.hpp"
#include "selftest/console/console_fixtures.hpp"

namespace runner::testing {
namespace {

using namespace std::chrono_literals;

// Always colours even without a terminal, and Never never colours. Auto needs a terminal and no
// no_capture: for example, Auto with no_capture true and a terminal gives false.
TEST(Color, WhenColourIsUsed) {
    struct Case {
        ColorMode mode;
        bool no_capture;
        bool terminal;
        bool expected;
    };
    const Case cases[] = {
        {ColorMode::Never, false, true, false},   {ColorMode::Always, true, false, true},
        {ColorMode::Auto, false, true, true},     {ColorMode::Auto, false, false, false},
        {ColorMode::Auto, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(should_use_color(c.mode, c.no_capture, c.terminal), c.expected)
            << static_cast<int>(c.mode) << c.no_capture << c.terminal;
    }
}

// Windows has no terminal database of its own; the tests find one only
// where TERMINFO names it.
#define SKIP_WITHOUT_A_DATABASE()                                                              \
    if (platform::kWindows && !terminfo::lookup_terminal_colors("xterm")) {                    \
        GTEST_SKIP() << "no terminal database here: TERMINFO names no directory holding xterm"; \
    }

// Reads real entries from the system terminal database, which is why the test skips where there is
// none.
TEST(Color, SequencesComeFromTheTerminalEntry) {
    SKIP_WITHOUT_A_DATABASE();
    // As `tput -T xterm setaf 1` and `tput -T xterm sgr0` print them.
    std::optional<terminfo::TerminalColors> xterm = terminal_colors(MapEnvironment{{"TERM", "xterm"}});
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->foreground[1], "\x1b[31m");
    EXPECT_EQ(xterm->foreground[6], "\x1b[36m");
    EXPECT_EQ(xterm->reset, "\x1b(B\x1b[m");

    // vt100's reset carries a padding delay that must not reach the screen.
    std::optional<terminfo::TerminalColors> vt100 = terminfo::lookup_terminal_colors("vt100");
    ASSERT_TRUE(vt100);
    EXPECT_EQ(vt100->reset, "\x1b[m\x0f");
    EXPECT_EQ(vt100->foreground[1], "");  // no colour capability
}

// With MSYSCON naming mintty.exe, terminal_colors falls back to fixed ANSI sequences even when
// TERM names no known entry or is unset; this fallback's reset differs from xterm's. Without
// mintty, an unknown or missing TERM gives no colours at all.
TEST(Color, MinttyFallbackAndNoEntry) {
    const std::string ansi_red = "\x1b[31m";
    EXPECT_EQ(terminal_colors(MapEnvironment{{"TERM", "no-such-terminal-x9"}, {"MSYSCON", "mintty.exe"}})->foreground[1],
              ansi_red);
    EXPECT_EQ(terminal_colors(MapEnvironment{{"MSYSCON", "mintty.exe"}})->reset, "\x1b[0m");
    EXPECT_FALSE(terminal_colors(MapEnvironment{{"TERM", "no-such-terminal-x9"}}));
    EXPECT_FALSE(terminal_colors(MapEnvironment{{"TERM", "no-such-terminal-x9"}, {"MSYSCON", "bash.exe"}}));
    EXPECT_FALSE(terminal_colors(MapEnvironment{}));
}

TEST(Color, ColouredPiecesWithAndWithoutAnEntry) {
    SKIP_WITHOUT_A_DATABASE();
    StringStream out;
    Terminal with_entry(out, terminal_colors(MapEnvironment{{"TERM", "xterm"}}));
    // With colour requested, the text is wrapped in the entry's foreground sequence for green and
    // its reset.
    ASSERT_TRUE(with_entry.write_colored("ok", Color::Green, true));
    EXPECT_EQ(out.text(), "\x1b[32mok\x1b(B\x1b[m");
    out.clear();
    // Passing false as the last argument writes plain text even though the terminal has an entry.
    ASSERT_TRUE(with_entry.write_colored("ok", Color::Green, false));
    EXPECT_EQ(out.text(), "ok");

    StringStream bare;
    // No entry and no console coloring: colour requests fall through to plain text.
    Terminal without_entry(bare, std::nullopt);
    ASSERT_TRUE(without_entry.write_colored("ok", Color::Green, true));
    EXPECT_EQ(bare.text(), "ok");
}

// Readable stand-ins for the escape sequences.
terminfo::TerminalColors marker_colors() {
    // Each foreground n becomes "<n>" and reset becomes "</>", so expected output shows which
    // colour index each piece got.
    terminfo::TerminalColors colors;
    for (int n = 0; n < 8; ++n) colors.foreground[n] = "<" + std::to_string(n) + ">";
    colors.reset = "</>";
    return colors;
}

// A console that notes its attribute changes in the text stream, where they
// stand between the pieces of text as they would on the screen.
class NotingConsole final : public ConsoleColoring {
public:
    // Shares the Terminal's stream, so attribute calls land between pieces of text in write order.
    explicit NotingConsole(StringStream& out) : out_(out) {}
    IoStatus set_foreground(Color color) override { return out_.write("[attr " + std::to_string(static_cast<int>(color)) + "]"); }
    IoStatus restore() override { return out_.write("[restore]"); }

private:
    StringStream& out_;
};

// Without an entry, a coloured piece is bracketed by set_foreground and restore, while a piece
// with no colour is written bare. Green shows as attr 2, its integer value.
TEST(Color, WithoutAnEntryTheConsoleAttributesColourTheText) {
    StringStream out;
    Terminal console_only(out, std::nullopt, std::make_unique<NotingConsole>(out));
    ASSERT_TRUE(console_only.write_pieces({{"ok", Color::Green}, {" then plain\n", std::nullopt}}, true));
    EXPECT_EQ(out.text(), "[attr 2]ok[restore] then plain\n");
    out.clear();
    ASSERT_TRUE(console_only.write_colored("FAILED", Color::Red, false));
    EXPECT_EQ(out.text(), "FAILED");

    // An entry wins over the console.
    StringStream entry_out;
    // The mintty fallback supplies an entry here, so its sequences appear and the console is never
    // called: no "[attr" text shows up.
    Terminal both(entry_out, terminal_colors(MapEnvironment{{"MSYSCON", "mintty.exe"}}),
                  std::make_unique<NotingConsole>(entry_out));
    ASSERT_TRUE(both.write_colored("ok", Color::Green, true));
    EXPECT_EQ(entry_out.text(), "\x1b[32mok\x1b[0m");
}

// Standard output as the choice of colour sees it: a console or not, one
// that may refuse to act on escape sequences.
class FakeStdout final : public StdoutConsole {
public:
    FakeStdout(bool console, bool takes_escapes, StringStream& out)
        : console_(console), takes_escapes_(takes_escapes), out_(out) {}
    bool is_console() override { return console_; }
    // Records the call, so the test can check when choose_color_way tries to switch the console
    // into escape mode.
    bool enable_escape_sequences() override {
        asked_for_escapes = true;
        return takes_escapes_;
    }
    std::unique_ptr<ConsoleColoring> attributes() override {
        // A non-console gets no attribute coloring, so only consoles can fall back to it.
        if (!console_) return nullptr;
        return std::make_unique<NotingConsole>(out_);
    }
    bool asked_for_escapes = false;

private:
    bool console_;
    bool takes_escapes_;
    StringStream& out_;
};

// The table traces choose_color_way case by case. A pipe with an entry uses the entry's sequences,
// while a pipe without one gets fixed ANSI sequences. A console is asked to take escapes only when
// it has an entry with colours; if it refuses, console attributes are used. A console without an
// entry uses attributes without asking. A colourless entry is used as is, without asking, so only
// its reset appears.
TEST(Color, TheWayColourReachesStandardOutput) {
    terminfo::TerminalColors colourless;  // an entry such as dumb's
    colourless.reset = "</>";
    struct Case {
        const char* what;
        std::optional<terminfo::TerminalColors> entry;
        bool console;
        bool takes_escapes;
        std::string green_ok;  // what writing "ok" in green gives
        bool asks_for_escapes;
    };
    const Case cases[] = {
        {"a pipe or file with an entry", marker_colors(), false, false, "<2>ok</>", false},
        {"a pipe or file without one: a CI log", std::nullopt, false, false, "\x1b[32mok\x1b[0m", false},
        {"a console that takes escapes", marker_colors(), true, true, "<2>ok</>", true},
        {"a console that refuses them", marker_colors(), true, false, "[attr 2]ok[restore]", true},
        {"a console without an entry", std::nullopt, true, true, "[attr 2]ok[restore]", false},
        {"a console with a colourless entry", colourless, true, true, "ok</>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringStream out;
        FakeStdout stdout_console(c.console, c.takes_escapes, out);
        ColorWay way = choose_color_way(c.entry, stdout_console);
        // The chosen sequences and console are moved into the Terminal that does the writing.
        Terminal terminal(out, std::move(way.sequences), std::move(way.console));
        ASSERT_TRUE(terminal.write_colored("ok", Color::Green, true));
        EXPECT_EQ(out.text(), c.green_ok);
        EXPECT_EQ(stdout_console.asked_for_escapes, c.asks_for_escapes);
    }
}


TEST(Color, PrettyWordsSummaryAndTimeThresholds) {
    // Per the comment, 499 ms stays plain, 500 ms gets the warning colour 3, and 1 s gets colour
    // 1. The unknown-kind case reaches colour 3 at exactly 60 s.
    TimingOptions times;  // integration: warn 500 ms, critical 1 s
    StringStream out;
    PrettyReport report(Terminal(out, marker_colors()), settings(true, 0, true, times));
    TestEntry ignored = intake_entry("i");
    ignored.ignore_message = "later";
    TestEntry unknown = intake_entry("u");
    unknown.test_kind = TestKind::Unknown;  // fixed limits of 60 s and 120 s
    const CompletedCase results[] = {
        completed(kStdin, Passed{}, "", 499ms),
        completed(kStdin, Passed{}, "", 500ms),
        completed(kStdin, Failed{}, "", 1s),
        completed(unknown, Passed{}, "", 60s),
        completed(ignored, Ignored{}),
        completed(bench_entry("b"), BenchmarkResult{1, 0, 0}),
        completed(kPositional, TimeLimitExceeded{}, "", 2s),
    };
    // Each result is reported with an empty tally; the line written here depends only on the
    // result.
    for (const CompletedCase& result : results) ASSERT_TRUE(report.case_result(result, RunTally{}));
    EXPECT_EQ(out.text(),
              "test stdin_body_accepted ... <2>ok</> <0.499s>\n"
              "test stdin_body_accepted ... <2>ok</><3> <0.500s></>\n"
              "test stdin_body_accepted ... <1>FAILED</><1> <1.000s></>\n"
              "test u ... <2>ok</><3> <60.000s></>\n"
              "test i ... <3>ignored, later</>\n"
              "test b ... <6>bench</>:           1.00 ns/iter (+/- 0.00)\n"
              "test positional_mangled_body_rejected ... <1>FAILED (time limit exceeded)</><1> <2.000s></>\n");

    out.clear();
    RunTally tally;
    tally.failed = 1;
    ASSERT_TRUE(report.run_finish(tally));
    // A tally with one failure gives the FAILED word in colour 1 and zero in every other count.
    EXPECT_EQ(out.text(), "\ntest result: <1>FAILED</>. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
                          "finished in 0.00s\n\n");
}

TEST(Color, PlainTimeWithoutColour) {
    StringStream out;
    PrettyReport report(Terminal(out, marker_colors()), settings(false, 0, true, TimingOptions{}));
    // The settings' first argument false turns colour off. Three seconds, past the one-second
    // limit, still shows its time, only without markers.
    ASSERT_TRUE(report.case_result(completed(kStdin, Passed{}, "", 3s), RunTally{}));
    ASSERT_TRUE(report.case_result(completed(kStdin, Ignored{}), RunTally{}));  // no elapsed time, no suffix
    EXPECT_EQ(out.text(), "test stdin_body_accepted ... ok <3.000s>\ntest stdin_body_accepted ... ignored\n");
}

TEST(Color, TerseCharactersAndFailureLines) {
    StringStream out;
    TerseReport report(Terminal(out, marker_colors()), settings(true));
    // run_start's header is cleared so only the result characters are compared.
    ASSERT_TRUE(report.run_start(3, std::nullopt));
    out.clear();
    ASSERT_TRUE(report.case_result(completed(kStdin, Passed{}), RunTally{}));
    ASSERT_TRUE(report.case_result(completed(kStdin, Ignored{}), RunTally{}));
    ASSERT_TRUE(report.case_result(completed(kStdin, Failed{}), RunTally{}));
    // The pass and ignore print as coloured characters. Before the failure line, the running count
    // " 2/3" closes the line of characters; the failure line then names the case with FAILED in
    // colour 1.
    EXPECT_EQ(out.text(), "<2>.</><3>i</> 2/3\nstdin_body_accepted --- <1>FAILED</>\n");
}

}  // namespace
}  // namespace runner::testing
