// POSIX: a terminal is no console. It has no text attributes and no modes:
// colour comes only from escape sequences.
#include <system_error>

#include "platform/console.hpp"

namespace platform {

std::optional<ConsoleAttributes> ConsoleAttributes::of_stdout() { return std::nullopt; }

Status ConsoleAttributes::set_foreground(int) const { return {}; }

Status ConsoleAttributes::restore() const { return {}; }

bool stdout_is_console() { return false; }

Status enable_stdout_escape_sequences() { return Error::from_code(std::make_error_code(std::errc::not_supported)); }

std::optional<bool> stdout_console_takes_escape_sequences() { return std::nullopt; }

Status type_into_console(std::string_view) { return Error::from_code(std::make_error_code(std::errc::not_supported)); }

}  // namespace platform
