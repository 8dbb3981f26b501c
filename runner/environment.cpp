/*
 * Each environment returns a variable only when it is set and valid UTF-8, so invalid bytes look
 * to callers exactly like an unset variable.
 */
#include "runner/environment.hpp"

#include "platform/process.hpp"
#include "unicode/utf8.hpp"

namespace runner {

std::optional<std::string> ProcessEnvironment::text(std::string_view name) const {
    std::optional<std::string> value = platform::get_env(name);
    if (!value || !unicode::is_valid_utf8(*value)) return std::nullopt;
    return value;
}

std::optional<std::string> MapEnvironment::text(std::string_view name) const {
    // The transparent comparator lets the string_view name look up a key without building a
    // string.
    auto found = vars_.find(name);
    if (found == vars_.end() || !unicode::is_valid_utf8(found->second)) return std::nullopt;
    return found->second;
}

}  // namespace runner
