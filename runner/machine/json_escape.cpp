#include "runner/machine/json_escape.hpp"

#include <array>
#include <cstdint>

#include "runner/machine/valid_text.hpp"

namespace runner::machine {

namespace {

// For each byte: 0 when it is kept, otherwise the letter that follows the
// backslash ('u' for the \u00XX form).
constexpr std::array<char, 256> make_escape_table() {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) table[byte] = 'u';
    table[0x7F] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    return table;
}

constexpr std::array<char, 256> kEscape = make_escape_table();
constexpr char kHex[] = "0123456789abcdef";

// Two passes: the exact size first, so the output grows once, then the bytes
// written straight into place.
void escape_valid(std::string& out, std::string_view text) {
    std::size_t size = 0;
    for (char c : text) {
        const char letter = kEscape[static_cast<std::uint8_t>(c)];
        size += letter == 0 ? 1 : letter == 'u' ? 6 : 2;
    }
    const std::size_t start = out.size();
    // With room beyond it for what follows on the line (the closing quote
    // and brace, a message), so that adding that never moves a long text
    // again: a move holds it twice for a moment. Room not written to takes
    // no memory.
    out.reserve(start + size + size / 8 + 64);
    out.resize(start + size);
    char* w = out.data() + start;
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        const char letter = kEscape[byte];
        if (letter == 0) {
            *w++ = c;
        } else if (letter == 'u') {
            *w++ = '\\';
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = kHex[byte >> 4];
            *w++ = kHex[byte & 0xF];
        } else {
            *w++ = '\\';
            *w++ = letter;
        }
    }
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view text) {
    with_valid_utf8(text, [&](std::string_view valid) { escape_valid(out, valid); });
}

std::string json_escaped(std::string_view text) {
    std::string out;
    append_json_escaped(out, text);
    return out;
}

}  // namespace runner::machine
