#include "platform/msys_pty.hpp"

namespace platform {

namespace {

bool take(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Takes one or more characters of the given set.
bool take_run(std::string_view& text, std::string_view set) {
    std::size_t n = 0;
    while (n < text.size() && set.find(text[n]) != std::string_view::npos) ++n;
    text.remove_prefix(n);
    return n > 0;
}

}  // namespace

bool is_msys_pty_pipe_name(std::string_view name) {
    if (!take(name, "\\msys-") && !take(name, "\\cygwin-")) return false;
    if (!take_run(name, "0123456789abcdefABCDEF")) return false;
    if (!take(name, "-pty") || !take_run(name, "0123456789")) return false;
    // The emulator opens several pipes per terminal, with roles that differ
    // between versions; any of them is the terminal.
    return take(name, "-") && !name.empty();
}

}  // namespace platform
