// Paths as text and text as paths, the one way between them.
//
// Text above this layer is UTF-8; where the system's own text need not be
// valid Unicode (Windows paths are UTF-16 that may hold a lone surrogate),
// it is WTF-8 (unicode/wtf8.hpp), so a path survives the way to text and
// back unchanged. std::filesystem's own conversions are never used: on
// Windows they go through the narrow code page, which breaks a profile
// named "Jürgen", or throw on a lone surrogate. (Joining an ASCII literal
// such as ".claude" needs neither: ASCII is the same in every code page.)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/windows_path_text.hpp"
#include "unicode/wtf8.hpp"

namespace platform {

inline std::filesystem::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    return std::filesystem::path(unicode::utf16_from_wtf8<wchar_t>(text));
#else
    return std::filesystem::path(std::string(text));
#endif
}

inline std::string utf8_of(const std::filesystem::path& path) {
#ifdef _WIN32
    return unicode::wtf8_from_utf16(path.native());
#else
    return path.native();
#endif
}

// Whether the path is absolute by the system's rules. On Windows these
// include the extended-length and device forms (\\?\, \\.\), which
// std::filesystem takes for relative paths.
inline bool is_absolute_path(const std::filesystem::path& path) {
#ifdef _WIN32
    return is_absolute_windows_path(utf8_of(path));
#else
    return path.is_absolute();
#endif
}

}  // namespace platform
