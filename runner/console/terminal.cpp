/*
 * Decides whether and how report colour reaches standard output, then writes text through that
 * choice. should_use_color settles whether colour is wanted. terminal_colors and choose_color_way
 * pick escape sequences from the capability database or the built-in ANSI codes, or else the
 * console's text attributes. Terminal uses its sequences when it has them, and falls back to
 * console attributes only without them. Plain and coloured pieces are each flushed once written.
 */
#include "runner/console/terminal.hpp"

#include <string>

#include "platform/console.hpp"
#include "runner/env_names.hpp"

namespace runner {

// An explicit mode wins outright; only Auto looks at capture and at whether stdout is a terminal.
bool should_use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal) {
    switch (mode) {
        case ColorMode::Always: return true;
        case ColorMode::Never: return false;
        case ColorMode::Auto: break;
    }
    // Uncaptured case output would land between the colour changes.
    return !no_capture && stdout_is_terminal;
}

terminfo::TerminalColors ansi_colors() {
    terminfo::TerminalColors colors;
    // Foreground n is ESC [ 3n m, so Color::Red (1) gives "\x1b[31m". Slots 0 to 7 cover every
    // Color value.
    for (int n = 0; n < 8; ++n) colors.foreground[n] = "\x1b[3" + std::to_string(n) + "m";
    colors.reset = "\x1b[0m";
    return colors;
}

std::optional<terminfo::TerminalColors> terminal_colors(const Environment& env) {
    // A TERM that is unset, not UTF-8, or missing from the database falls through to the mintty
    // check.
    if (std::optional<std::string> term = env.text(env_names::kTerm)) {
        if (auto colors = terminfo::lookup_terminal_colors(*term)) return colors;
    }
    // mintty is a terminal whose TERM may name no entry of the local database.
    if (env.text(env_names::kMsysCon) == "mintty.exe") return ansi_colors();
    return std::nullopt;
}

namespace {

// Adapts the platform console attributes to ConsoleColoring, passing each Color's numeric value
// through as the attribute colour.
class StdoutAttributes final : public ConsoleColoring {
public:
    explicit StdoutAttributes(platform::ConsoleAttributes console) : console_(console) {}
    IoStatus set_foreground(Color color) override { return console_.set_foreground(static_cast<int>(color)); }
    IoStatus restore() override { return console_.restore(); }

private:
    platform::ConsoleAttributes console_;
};

class ProcessStdout final : public StdoutConsole {
public:
    bool is_console() override { return platform::stdout_is_console(); }
    bool enable_escape_sequences() override { return platform::enable_stdout_escape_sequences().ok(); }
    std::unique_ptr<ConsoleColoring> attributes() override {
        std::optional<platform::ConsoleAttributes> console = platform::ConsoleAttributes::of_stdout();
        // Without readable attributes the caller gets null, and choose_color_way then leaves the
        // way with no means of colour at all.
        if (!console) return nullptr;
        return std::make_unique<StdoutAttributes>(*console);
    }
};

// An entry whose foreground sequences are all empty has no colours, so it can be used without
// turning on escape processing.
bool has_colors(const terminfo::TerminalColors& colors) {
    for (const std::string& sequence : colors.foreground) {
        if (!sequence.empty()) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<StdoutConsole> process_stdout_console() { return std::make_unique<ProcessStdout>(); }

ColorWay choose_color_way(std::optional<terminfo::TerminalColors> entry, StdoutConsole& out) {
    ColorWay way;
    if (!out.is_console()) {
        // Off a console, colour always means escape sequences: the entry's, or the built-in ANSI
        // ones.
        way.sequences = entry ? std::move(entry) : ansi_colors();
        return way;
    }
    // An entry without colours needs nothing of the console, and the
    // console keeps the mode once the process has ended.
    if (entry && (!has_colors(*entry) || out.enable_escape_sequences())) {
        way.sequences = std::move(entry);
        return way;
    }
    // Reached with no entry, or with a coloured entry the console would not act on; the console
    // part may still be null.
    way.console = out.attributes();
    return way;
}

IoStatus Terminal::set_foreground(Color color) {
    // With neither sequences nor a console, a colour change succeeds and does nothing.
    if (!colors_) return console_ ? console_->set_foreground(color) : IoStatus{};
    const std::string& sequence = colors_->foreground[static_cast<std::size_t>(color)];
    // An empty sequence for this colour writes nothing and counts as success.
    return sequence.empty() ? IoStatus{} : out_->write(sequence);
}

IoStatus Terminal::reset_color() {
    if (!colors_) return console_ ? console_->restore() : IoStatus{};
    if (colors_->reset.empty()) return {};
    return out_->write(colors_->reset);
}

IoStatus Terminal::write_plain(std::string_view text) {
    // A failed write returns at once, without the flush.
    if (IoStatus status = out_->write(text); !status) return status;
    return out_->flush();
}

IoStatus Terminal::write_colored(std::string_view text, Color color, bool use_color) {
    if (!use_color) return write_plain(text);
    if (colors_) {
        // The same bytes as the three steps, in one write, so that output a
        // case prints without capture cannot land inside the coloured text.
        std::string piece = colors_->foreground[static_cast<std::size_t>(color)];
        piece += text;
        piece += colors_->reset;
        return write_plain(piece);
    }
    // Console attributes change between writes, so here the steps stay separate and are flushed
    // only at the end.
    if (IoStatus status = set_foreground(color); !status) return status;
    if (IoStatus status = write(text); !status) return status;
    if (IoStatus status = reset_color(); !status) return status;
    return flush();
}

IoStatus Terminal::write_pieces(std::initializer_list<Piece> pieces, bool use_color) {
    for (const Piece& piece : pieces) {
        // A piece without a colour is written plain even when use_color is set.
        IoStatus status = piece.color ? write_colored(piece.text, *piece.color, use_color) : write_plain(piece.text);
        if (!status) return status;
    }
    return {};
}

}  // namespace runner
