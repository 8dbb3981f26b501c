// The text forms behind testrun::value_text that need no template.
#include <testrun/detail/value_text.hpp>

#include <charconv>
#include <cstdint>
#include <sstream>

#include "runner/run/outcome_rules.hpp"
#include "unicode/utf8.hpp"

namespace testrun {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_hex_escape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// A run of valid UTF-8, escaped as the runner quotes text everywhere.
void append_escaped(std::string& out, std::string_view valid) {
    if (valid.empty()) return;
    const std::string quoted = runner::quoted(valid);
    out.append(quoted, 1, quoted.size() - 2);
}

template <class Number>
std::string chars_of(Number value) {
    char buffer[128];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

// Bytes that are not UTF-8 show as \xNN rather than as U+FFFD, so that two
// texts that differ there never look the same.
std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    std::size_t valid_from = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unicode::Sequence sequence = unicode::next_sequence(text.substr(i));
        if (sequence.valid) {
            i += sequence.length;
            continue;
        }
        append_escaped(out, text.substr(valid_from, i - valid_from));
        for (const std::size_t end = i + sequence.length; i < end; ++i) {
            append_hex_escape(out, static_cast<unsigned char>(text[i]));
        }
        valid_from = i;
    }
    append_escaped(out, text.substr(valid_from));
    out += '"';
    return out;
}

std::string quoted_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    std::string out = "'";
    if (c == '\'') {
        out += "\\'";
    } else if (c == '"') {
        out += c;
    } else if (byte >= 0x80) {
        append_hex_escape(out, byte);  // a part of a character at most
    } else {
        append_escaped(out, std::string_view(&c, 1));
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
