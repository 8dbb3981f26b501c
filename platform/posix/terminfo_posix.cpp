// Terminal entries through ncurses' terminfo library.
//
// setupterm loads an entry into a process-wide "current terminal"; we load
// ours, copy the strings we need, then put the previous current terminal
// back and free ours, so nothing of the lookup outlives the call.
#include "platform/terminfo.hpp"

#include <string>

// Last: term.h defines lower-case macros (lines, columns, ...) that would
// break headers included after it.
#include <curses.h>
#include <term.h>

namespace platform {

namespace {

// tigetstr answers (char*)-1 for a name that is not a string capability and
// nullptr for one the entry lacks.
const char* string_capability(const char* name) {
    char* value = ::tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

// A capability without its padding delays ("$<2>", "$<5*/>"): those tell
// tputs how long to wait and are not meant to reach the terminal.
std::string without_padding(std::string_view sequence) {
    std::string out;
    std::size_t i = 0;
    while (i < sequence.size()) {
        if (sequence.compare(i, 2, "$<") == 0) {
            std::size_t end = i + 2;
            while (end < sequence.size() && std::string_view("0123456789.*/").find(sequence[end]) != std::string_view::npos)
                ++end;
            if (end < sequence.size() && sequence[end] == '>' && end > i + 2) {
                i = end + 1;
                continue;
            }
        }
        out += sequence[i++];
    }
    return out;
}

}  // namespace

std::optional<TerminalColors> lookup_terminal_colors(std::string_view term) {
    if (term.empty()) return std::nullopt;
    const std::string name(term);

    TERMINAL* previous = cur_term;
    int status = 0;
    // Descriptor -1 is no terminal, so the library neither reads the real
    // terminal's modes nor asks it for its size; a non-null status pointer
    // keeps it from printing and exiting when the entry is missing.
    if (::setupterm(const_cast<char*>(name.c_str()), -1, &status) != OK || status != 1) {
        // On failure cur_term may still have been replaced by a partial entry.
        if (cur_term != previous) {
            TERMINAL* failed = ::set_curterm(previous);
            if (failed != nullptr) ::del_curterm(failed);
        }
        return std::nullopt;
    }

    TerminalColors colors;
    if (const char* setaf = string_capability("setaf")) {
        for (int color = 0; color < 8; ++color) {
            // tiparm returns a static buffer: copy it before the next call.
            if (const char* sequence = ::tiparm(setaf, color)) colors.foreground[color] = without_padding(sequence);
        }
    }
    if (const char* sgr0 = string_capability("sgr0")) colors.reset = without_padding(sgr0);

    TERMINAL* ours = ::set_curterm(previous);
    if (ours != nullptr) ::del_curterm(ours);
    return colors;
}

}  // namespace platform
