// Environment variable names, compared as the system compares them: byte
// for byte on POSIX, without regard to case on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The rest of a variable's name after prefix, as the environment writes
// it, when the name starts with prefix by the system's rule; else nothing.
std::optional<std::string> env_name_after_prefix(std::string_view name, std::string_view prefix);

}  // namespace platform
