// Colour sequences from the terminal-capability database.
//
// The console reports colour their result words with the sequences that the
// terminal named by TERM understands. This header knows nothing about where
// the name comes from; the runner reads TERM and passes it in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace terminfo {

// The sequences of one terminal entry. foreground[n] sets the foreground to
// the standard colour n (0 black ... 7 white); reset restores the default
// attributes. A sequence the entry lacks is empty, so using it writes nothing.
struct TerminalColors {
    std::array<std::string, 8> foreground;
    std::string reset;
};

// The entry of the named terminal, or nothing when the database has none
// (or the name is empty or cannot name a file). Reads the database files
// and the environment variables that say where they are; never touches the
// process's own terminal and keeps no state, so any thread may call it.
std::optional<TerminalColors> lookup_terminal_colors(std::string_view term);

}  // namespace terminfo
