// WTF-8 and UTF-16: the system's text as UTF-8 bytes and back.
//
// Windows keeps text (paths, environment, command lines) as UTF-16 that
// need not be valid: a lone surrogate is allowed. WTF-8 writes such text
// as UTF-8 with each lone surrogate in its three-byte form, so every
// UTF-16 string survives the way there and back unchanged, and valid text
// is plain UTF-8. Templates over the 16-bit unit type: wchar_t on Windows,
// char16_t anywhere.
#pragma once

#include <string>
#include <string_view>

#include "unicode/utf8.hpp"

namespace unicode {

// UTF-16 to WTF-8: a surrogate pair becomes its four-byte sequence, a lone
// surrogate its three-byte form (which no UTF-8 check accepts, so code that
// wants valid Unicode sees it as invalid).
template <class Unit>
std::string wtf8_from_utf16(std::basic_string_view<Unit> text) {
    static_assert(sizeof(Unit) == 2, "UTF-16 code units");
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit);
    }
    return out;
}

template <class Unit>
std::string wtf8_from_utf16(const std::basic_string<Unit>& text) {
    return wtf8_from_utf16(std::basic_string_view<Unit>(text));
}

// WTF-8 to UTF-16: the inverse of wtf8_from_utf16. Bytes that are not
// WTF-8 become U+FFFD, one for each maximal invalid subpart.
template <class Unit>
std::basic_string<Unit> utf16_from_wtf8(std::string_view text) {
    static_assert(sizeof(Unit) == 2, "UTF-16 code units");
    std::basic_string<Unit> out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (static_cast<unsigned char>(text.front()) < 0x80) {  // most text is ASCII
            out += static_cast<Unit>(text.front());
            text.remove_prefix(1);
            continue;
        }
        const Sequence sequence = next_sequence(text, Form::Wtf8);
        text.remove_prefix(sequence.length);
        char32_t code_point = sequence.code_point;
        if (code_point >= 0x10000) {
            code_point -= 0x10000;
            out += static_cast<Unit>(0xD800 + (code_point >> 10));
            out += static_cast<Unit>(0xDC00 + (code_point & 0x3FF));
        } else {
            out += static_cast<Unit>(code_point);
        }
    }
    return out;
}

}  // namespace unicode
