// UTF-8, the one encoding of text in this project: checking it, decoding it
// with replacement, and encoding code points.
//
// The ground floor: it depends on the standard library alone, so that the
// platform layer, the runner and nimbrel all build on the same code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode {

// U+FFFD, which stands in for what cannot be decoded.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Which byte sequences count as encoded code points.
enum class Form {
    // Well-formed UTF-8 only.
    Utf8,
    // Also the three-byte forms of the surrogates U+D800..U+DFFF: text from
    // a system whose strings are UTF-16 that need not be valid (WTF-8).
    Wtf8,
};

// The sequence at the front of some bytes.
struct Sequence {
    char32_t code_point;  // kReplacementCharacter when not valid
    std::size_t length;   // bytes taken: the sequence, or its maximal invalid subpart
    bool valid;
};

// Decodes the sequence at the front of bytes, which must not be empty. An
// invalid one takes its maximal invalid subpart (at least one byte), as
// Unicode recommends for replacement.
Sequence next_sequence(std::string_view bytes, Form form = Form::Utf8);

bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8 with every invalid sequence (each maximal
// invalid subpart) replaced by U+FFFD; every other byte stays as it is.
std::string decode_lossy(std::string_view bytes);

// Appends the encoding of a code point. A surrogate gets its three-byte
// form, which is WTF-8 but not UTF-8. Inline: conversions call it for every
// character.
inline void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace unicode
