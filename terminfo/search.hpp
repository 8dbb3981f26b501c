// Finding a terminal's compiled entry.
//
// Directories are searched in this order, the first readable entry winning:
// the one TERMINFO names; .terminfo in the home directory (HOME, else
// USERPROFILE); each directory of TERMINFO_DIRS, where an empty element
// stands for the standard directories; then the standard directories. In
// each directory the entry is <first letter>/<name>, or
// <first byte as two lower-case hex digits>/<name> on file systems that do
// not tell upper from lower case. A file that is not a well-formed entry is
// passed over.
//
// What the search reads from the process is handed in, so that tests can
// search hand-made directories without touching the process's environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminfo/terminal_colors.hpp"
#include "terminfo/entry.hpp"

namespace terminfo {

struct TerminfoSearch {
    // An environment variable's value, or nothing when it is unset.
    std::function<std::optional<std::string>(std::string_view)> env;
    std::vector<std::filesystem::path> standard_dirs;
    char list_separator = ':';

    // The running process's environment and this system's directories.
    static TerminfoSearch from_process();
};

// Whether a terminal name can name an entry file: 1 to 128 printable ASCII
// characters other than blanks, path separators and drive colons, and
// neither "." nor anything holding "..".
bool is_terminal_name(std::string_view name);

// The directories to search, in order, each once.
std::vector<std::filesystem::path> terminfo_search_dirs(const TerminfoSearch& search);

// The entry of the named terminal, or nothing when the name is not a
// terminal name or no directory holds a well-formed entry for it.
std::optional<TerminfoEntry> find_terminfo_entry(std::string_view name, const TerminfoSearch& search);

// lookup_terminal_colors with the given environment and directories.
std::optional<TerminalColors> lookup_terminal_colors(std::string_view term, const TerminfoSearch& search);

}  // namespace terminfo
