// POSIX: variable names are bytes, and differ when any byte differs.
#include "platform/env_name.hpp"

namespace platform {

std::optional<std::string> env_name_after_prefix(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string(name.substr(prefix.size()));
}

}  // namespace platform
