// Windows: variable names are equal when they differ only in case, by the
// system's own ordinal comparison (as GetEnvironmentVariableW looks them up).
#include "platform/env_name.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

std::optional<std::string> env_name_after_prefix(std::string_view name, std::string_view prefix) {
    const std::wstring wide_name = windows::wide_from_utf8(name);
    const std::wstring wide_prefix = windows::wide_from_utf8(prefix);
    if (wide_name.size() < wide_prefix.size()) return std::nullopt;
    const int length = static_cast<int>(wide_prefix.size());
    if (::CompareStringOrdinal(wide_name.data(), length, wide_prefix.data(), length, TRUE) != CSTR_EQUAL) {
        return std::nullopt;
    }
    return windows::utf8_from_wide(std::wstring_view(wide_name).substr(wide_prefix.size()));
}

}  // namespace platform
