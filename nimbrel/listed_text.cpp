#include "nimbrel/listed_text.hpp"

#include <cstdio>

#include "unicode/utf8.hpp"

namespace nimbrel {

namespace {

void append_escaped_byte(std::string& out, char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(byte));
    out += escaped;
}

// Length of the valid UTF-8 sequence of two to four bytes at the front of
// bytes, or 0. A longer slice that is valid as a whole starts with a valid
// sequence, and a shorter one cannot be, so the first valid length is the
// sequence's own.
std::size_t multibyte_length(std::string_view bytes) {
    for (std::size_t length = 2; length <= 4 && length <= bytes.size(); ++length) {
        if (unicode::is_valid_utf8(bytes.substr(0, length))) return length;
    }
    return 0;
}

bool is_c1_control(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

}  // namespace

std::string listed_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            shown += " / ";
            i += text.substr(i, 2) == "\r\n" ? 2 : 1;
        } else if (byte < 0x20 || byte == 0x7F) {
            append_escaped_byte(shown, text[i++]);
        } else if (byte < 0x80) {
            shown += text[i++];
        } else if (std::size_t length = multibyte_length(text.substr(i)); length == 0) {
            append_escaped_byte(shown, text[i++]);
        } else {
            std::string_view sequence = text.substr(i, length);
            if (is_c1_control(sequence)) {
                for (char c : sequence) append_escaped_byte(shown, c);
            } else {
                shown += sequence;
            }
            i += length;
        }
    }
    return shown;
}

}  // namespace nimbrel
