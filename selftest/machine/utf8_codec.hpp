// UTF-8 to code points and back, for the test checkers. Written apart from
// the runner's own decoder so that the checks do not lean on the code they
// check.
#pragma once

#include <algorithm>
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

// Every proper prefix (one to three bytes) of every well-formed encoding,
// sorted: enumerated from the code points themselves, so that no table of
// byte ranges stands between the definition and the check.
inline const std::vector<std::string>& utf8_proper_prefixes() {
    static const std::vector<std::string> prefixes = [] {
        std::vector<std::string> all;
        // In code point order the encodings that share a prefix come one
        // after another: a prefix is new when it differs from the last one
        // of its length.
        std::string last[4];
        for (std::uint32_t code = 0x80; code <= 0x10FFFF; ++code) {
            if (code >= 0xD800 && code <= 0xDFFF) continue;
            std::string bytes;
            append_utf8(bytes, code);
            for (std::size_t length = 1; length < bytes.size(); ++length) {
                if (bytes.compare(0, length, last[length]) == 0) continue;
                last[length] = bytes.substr(0, length);
                all.push_back(last[length]);
            }
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return prefixes;
}

// The bytes with every ill-formed part replaced by U+FFFD, one per maximal
// subpart as Unicode defines it: at a byte where no whole character starts,
// the longest run that begins some well-formed encoding, or else the one
// byte, becomes one replacement.
inline std::string lossy_utf8(std::string_view bytes) {
    const std::vector<std::string>& prefixes = utf8_proper_prefixes();
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t whole = 0;
        for (std::size_t length = 1; length <= 4 && i + length <= bytes.size() && whole == 0; ++length) {
            const auto codes = decode_utf8(bytes.substr(i, length));
            if (codes && codes->size() == 1) whole = length;
        }
        if (whole != 0) {
            out.append(bytes.substr(i, whole));
            i += whole;
            continue;
        }
        std::size_t subpart = 1;
        for (std::size_t length = 3; length > 1; --length) {
            if (i + length <= bytes.size() &&
                std::binary_search(prefixes.begin(), prefixes.end(), std::string(bytes.substr(i, length)))) {
                subpart = length;
                break;
            }
        }
        append_utf8(out, 0xFFFD);
        i += subpart;
    }
    return out;
}

}  // namespace selftest
