// The terminal layer under the console reports: write text, flush, set the
// foreground colour, reset the colour, over a ReportStream.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "terminfo/terminal_colors.hpp"
#include "runner/cli/options.hpp"
#include "runner/console/report_stream.hpp"
#include "runner/environment.hpp"

namespace runner {

// The four standard terminal colours the reports use, by their numbers.
enum class Color { Red = 1, Green = 2, Yellow = 3, Cyan = 6 };

// Whether a run's report uses colour. Listings never do; the caller passes
// false for them without asking.
bool should_use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal);

// The colour sequences for this process's terminal: the entry of TERM in the
// capability database; without one, a built-in ANSI entry when MSYSCON is
// "mintty.exe"; otherwise none.
std::optional<terminfo::TerminalColors> terminal_colors(const Environment& env);

// The sequences of a plain ANSI terminal.
terminfo::TerminalColors ansi_colors();

// Colour through the text attributes of a console.
class ConsoleColoring {
public:
    virtual ~ConsoleColoring() = default;
    virtual IoStatus set_foreground(Color color) = 0;
    // Back to the attributes the console had when this was made.
    virtual IoStatus restore() = 0;
};

// What choosing the way of colour needs of standard output.
class StdoutConsole {
public:
    virtual ~StdoutConsole() = default;
    virtual bool is_console() = 0;
    // Makes the console act on escape sequences; false when it cannot.
    virtual bool enable_escape_sequences() = 0;
    // Colour through its text attributes; null when it has none.
    virtual std::unique_ptr<ConsoleColoring> attributes() = 0;
};

// The process's real standard output.
std::unique_ptr<StdoutConsole> process_stdout_console();

struct ColorWay {
    std::optional<terminfo::TerminalColors> sequences;
    std::unique_ptr<ConsoleColoring> console;  // used without sequences
};

// How colour reaches standard output, given the capability entry (see
// terminal_colors). On a console: the entry's sequences once the console
// acts on them, else the console's text attributes (never raw escapes).
// Anywhere else (a pipe, a file, a terminal): the entry's sequences, or
// without an entry the built-in ANSI ones, since colour was asked for.
ColorWay choose_color_way(std::optional<terminfo::TerminalColors> entry, StdoutConsole& out);

// One piece of report text, plain or in a colour.
struct Piece {
    std::string_view text;
    std::optional<Color> color;
};

class Terminal {
public:
    // out is borrowed and must outlive the terminal. Colour changes use the
    // capability entry's sequences; without an entry, the console's
    // attributes; without either, they do nothing.
    Terminal(ReportStream& out, std::optional<terminfo::TerminalColors> colors,
             std::unique_ptr<ConsoleColoring> console = nullptr)
        : out_(&out), colors_(std::move(colors)), console_(std::move(console)) {}

    IoStatus write(std::string_view text) { return out_->write(text); }
    IoStatus flush() { return out_->flush(); }
    IoStatus set_foreground(Color color);
    IoStatus reset_color();

    // A piece of plain text, written and flushed.
    IoStatus write_plain(std::string_view text);
    // A piece of text in a colour when use_color is set (colour, text,
    // reset, flush), else plain.
    IoStatus write_colored(std::string_view text, Color color, bool use_color);
    // Each piece in turn, each written whole and flushed; stops at the first
    // error.
    IoStatus write_pieces(std::initializer_list<Piece> pieces, bool use_color);

private:
    ReportStream* out_;
    std::optional<terminfo::TerminalColors> colors_;
    std::unique_ptr<ConsoleColoring> console_;
};

}  // namespace runner
