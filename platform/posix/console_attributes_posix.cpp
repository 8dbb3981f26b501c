// POSIX: a terminal has no console attributes; colour comes only from the
// terminal-capability entry.
#include "platform/console.hpp"

namespace platform {

std::optional<ConsoleAttributes> ConsoleAttributes::of_stdout() { return std::nullopt; }

Status ConsoleAttributes::set_foreground(int) const { return {}; }

Status ConsoleAttributes::restore() const { return {}; }

}  // namespace platform
