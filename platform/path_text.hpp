// Paths as UTF-8 text, the one encoding of text everywhere above this layer.
//
// Building a std::filesystem::path from a narrow string, or taking one back
// with string(), goes through the system's narrow code page on some
// platforms, which breaks non-ASCII paths such as a user profile named
// "Jürgen". Every conversion between text and path goes through these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace platform
