// Placeholder until the shared database reader lands.
#include "platform/terminfo.hpp"

namespace platform {

std::optional<TerminalColors> lookup_terminal_colors(std::string_view) { return std::nullopt; }

}  // namespace platform
