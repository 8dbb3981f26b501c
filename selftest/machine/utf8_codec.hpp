// UTF-8 to code points and back, for the test checkers. Written apart from
// the runner's own decoder so that the checks do not lean on the code they
// check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selftest {

// Code points of valid UTF-8, or nothing when the bytes are not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
inline std::optional<std::vector<std::uint32_t>> decode_utf8(std::string_view bytes) {
    std::vector<std::uint32_t> codes;
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    while (i < bytes.size()) {
        const std::uint8_t lead = byte(i);
        std::size_t need = 0;
        std::uint32_t code = 0, min = 0;
        if (lead < 0x80) need = 1, code = lead;
        else if ((lead & 0xE0) == 0xC0) need = 2, code = lead & 0x1F, min = 0x80;
        else if ((lead & 0xF0) == 0xE0) need = 3, code = lead & 0x0F, min = 0x800;
        else if ((lead & 0xF8) == 0xF0) need = 4, code = lead & 0x07, min = 0x10000;
        else return std::nullopt;
        if (bytes.size() - i < need) return std::nullopt;
        for (std::size_t k = 1; k < need; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        codes.push_back(code);
        i += need;
    }
    return codes;
}

inline void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace selftest
