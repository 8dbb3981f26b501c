// The colour sequences of a terminal, from its compiled entry.
#include "terminfo/terminal_colors.hpp"

#include "terminfo/params.hpp"
#include "terminfo/search.hpp"

namespace terminfo {

namespace {

TerminalColors colors_of_entry(const TerminfoEntry& entry) {
    TerminalColors colors;
    if (const std::string* setaf = entry.string_at(kSetAForeground)) {
        for (std::int32_t color = 0; color < 8; ++color) {
            const CapabilityParam param[] = {color};
            // Each sequence is used on its own, in any order, so none sees
            // static variables another one set.
            colors.foreground[static_cast<std::size_t>(color)] = without_padding(expand_capability(*setaf, param));
        }
    }
    // sgr0 takes no parameters and is sent as it is stored: its '%' bytes
    // are the terminal's own ("\E%!1" on some Tektronix terminals).
    if (const std::string* sgr0 = entry.string_at(kExitAttributeMode)) colors.reset = without_padding(*sgr0);
    return colors;
}

}  // namespace

std::optional<TerminalColors> lookup_terminal_colors(std::string_view term, const TerminfoSearch& search) {
    std::optional<TerminfoEntry> entry = find_terminfo_entry(term, search);
    if (!entry) return std::nullopt;
    return colors_of_entry(*entry);
}

std::optional<TerminalColors> lookup_terminal_colors(std::string_view term) {
    return lookup_terminal_colors(term, TerminfoSearch::from_process());
}

}  // namespace terminfo
