// The text forms behind testrun::value_text that need no template.
#include <testrun/detail/value_text.hpp>

#include <charconv>
#include <cstdint>
#include <sstream>

#include "runner/text/utf8.hpp"

namespace testrun {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_hex_escape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The escape of an ASCII byte that does not stand for itself, or nothing.
bool append_ascii_escape(std::string& out, unsigned char byte, char quote) {
    switch (byte) {
    case '\\': out += "\\\\"; return true;
    case '\t': out += "\\t"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\0': out += "\\0"; return true;
    default: break;
    }
    if (byte == static_cast<unsigned char>(quote)) {
        out += '\\';
        out += quote;
        return true;
    }
    if (byte < 0x20 || byte == 0x7F) {
        append_hex_escape(out, byte);
        return true;
    }
    return false;
}

// Length of the UTF-8 sequence at the front of bytes, or 0 when none starts there.
std::size_t sequence_length(std::string_view bytes) {
    for (std::size_t n = 2; n <= 4 && n <= bytes.size(); ++n) {
        if (runner::text::is_valid_utf8(bytes.substr(0, n))) return n;
    }
    return 0;
}

template <class Number>
std::string chars_of(Number value) {
    char buffer[128];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (!append_ascii_escape(out, byte, '"')) out += text[i];
            ++i;
            continue;
        }
        const std::size_t n = sequence_length(text.substr(i));
        if (n == 0) {
            append_hex_escape(out, byte);
            ++i;
        } else if (n == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // A C1 control character: invisible like the C0 ones.
            out += "\\u{";
            out += kHex[(static_cast<unsigned char>(text[i + 1]) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(text[i + 1]) & 0xF];
            out += "}";
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    out += '"';
    return out;
}

std::string quoted_char(char c) {
    std::string out = "'";
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
        append_hex_escape(out, byte);  // half of a character at most
    } else if (!append_ascii_escape(out, byte, '\'')) {
        out += c;
    }
    out += '\'';
    return out;
}

namespace detail {

std::string signed_text(long long value) { return chars_of(value); }
std::string unsigned_text(unsigned long long value) { return chars_of(value); }
std::string floating_text(float value) { return chars_of(value); }
std::string floating_text(double value) { return chars_of(value); }
std::string floating_text(long double value) { return chars_of(value); }

std::string pointer_text(const void* pointer) {
    if (pointer == nullptr) return "nullptr";
    char buffer[2 + 2 * sizeof(std::uintptr_t)];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, reinterpret_cast<std::uintptr_t>(pointer), 16);
    return "0x" + std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string streamed_text(StreamInto stream_into, const void* value) {
    std::ostringstream stream;
    stream_into(stream, value);
    return std::move(stream).str();
}

}  // namespace detail

}  // namespace testrun
