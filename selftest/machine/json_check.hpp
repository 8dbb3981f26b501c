// A small strict JSON parser for checking the JSON event stream (tests and
// fuzz targets). Follows RFC 8259 and rejects more than it must: input that
// is not UTF-8, lone surrogate escapes, duplicate keys, nesting deeper than
// 64 levels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "selftest/machine/utf8_codec.hpp"

namespace selftest {

// One struct stands for every JSON kind, and which fields matter depends on kind. For an object,
// keys[i] is the key of items[i], so the parser grows the two vectors together.
struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // a number as written, or a string decoded
    std::vector<JsonValue> items;        // array items, or object values
    std::vector<std::string> keys;       // object keys, in order

    // A linear search that returns the first match; the parser refuses duplicate keys, so a parsed
    // object holds at most one. The pointer points into items and becomes invalid if items grows.
    const JsonValue* member(std::string_view key) const {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) return &items[i];
        }
        return nullptr;
    }
};

// A recursive-descent parser over text it does not own, so the text must outlive it. at_ is the
// one cursor; each parse step starts at at_ and leaves it just after what it read. A step that
// fails returns false with at_ wherever it stopped, and the whole parse is then given up.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    // The one value that makes up the whole text, surrounded by whitespace.
    std::optional<JsonValue> document() {
        JsonValue value;
        skip_space();
        if (!parse_value(value, 0)) return std::nullopt;
        skip_space();
        // Anything left after the value and its trailing whitespace fails the parse, e.g. "1 2" or
        // "{}x".
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    bool more() const { return at_ < text_.size(); }
    // peek reads with no bounds check, so each call here comes after more() is true.
    char peek() const { return text_[at_]; }
    bool take(char c) {
        if (more() && peek() == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // substr stops at the end of the text, so a word cut short, such as "tru" at the end, compares
    // unequal instead of reading past it.
    bool take_word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    // Only the four whitespace characters JSON allows are skipped; a form feed stops the skip and
    // then fails the parse.
    void skip_space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // The top value has depth 0 and each container adds one, so any value reached at depth 65,
    // such as the innermost of 66 nested brackets, fails. A character with no case of its own goes
    // to the number parser, which rejects anything that is not a digit or a minus sign.
    bool parse_value(JsonValue& value, int depth) {
        if (!more() || depth > 64) return false;
        switch (peek()) {
        case '{':
            return parse_object(value, depth);
        case '[':
            return parse_array(value, depth);
        case '"':
            value.kind = JsonValue::Kind::String;
            return parse_string(value.text);
        case 't':
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = true;
            return take_word("true");
        case 'f':
            value.kind = JsonValue::Kind::Boolean;
            // false leaves the default boolean value of false.
            return take_word("false");
        case 'n':
            // null keeps the default Null kind.
            return take_word("null");
        default:
            value.kind = JsonValue::Kind::Number;
            return parse_number(value.text);
        }
    }

    // Starts with at_ on '{'. After a comma the next token must be a quoted key, so a trailing
    // comma as in {"a":1,} fails. A key already present fails the parse; the check searches all
    // keys so far, so its cost grows with the square of the member count.
    bool parse_object(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at_;
        skip_space();
        if (take('}')) return true;
        do {
            skip_space();
            std::string key;
            if (!more() || peek() != '"' || !parse_string(key)) return false;
            if (value.member(key)) return false;
            skip_space();
            if (!take(':')) return false;
            skip_space();
            JsonValue item;
            if (!parse_value(item, depth + 1)) return false;
            value.keys.push_back(std::move(key));
            value.items.push_back(std::move(item));
            skip_space();
        } while (take(','));
        return take('}');
    }

    // After a comma an item must follow; a trailing comma hands ']' to the number parser, which
    // fails.
    bool parse_array(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at_;
        skip_space();
        if (take(']')) return true;
        do {
            skip_space();
            JsonValue item;
            if (!parse_value(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            skip_space();
        } while (take(','));
        return take(']');
    }

    // Only the text is checked and kept as written; no numeric value is computed. The integer part
    // is a lone 0, or a nonzero digit and more digits, so "01" reads as 0 and leaves the 1 to fail
    // in the caller. A point or exponent must be followed by at least one digit.
    bool parse_number(std::string& out) {
        const std::size_t start = at_;
        take('-');
        if (take('0')) {
        } else if (more() && peek() >= '1' && peek() <= '9') {
            while (more() && is_digit(peek())) ++at_;
        } else {
            return false;
        }
        if (take('.')) {
            if (!more() || !is_digit(peek())) return false;
            while (more() && is_digit(peek())) ++at_;
        }
        if (take('e') || take('E')) {
            // At most one sign, + or -, is taken.
            if (!take('+')) take('-');
            if (!more() || !is_digit(peek())) return false;
            while (more() && is_digit(peek())) ++at_;
        }
        out.assign(text_.substr(start, at_ - start));
        return true;
    }

    // Exactly four hex digits, in either case; at_ never passes the end, so the subtraction cannot
    // wrap.
    bool parse_hex4(std::uint32_t& code) {
        if (text_.size() - at_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (is_digit(c)) code |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool parse_escape(std::string& out) {
        if (!more()) return false;
        const char c = text_[at_++];
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        std::uint32_t code = 0;
        if (!parse_hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!take_word("\\u") || !parse_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, code);
        return true;
    }

    // Length of the valid UTF-8 sequence at at_, or 0.
    std::size_t utf8_length() const {
        // byte(0) is read with no check; the only caller calls this when at_ holds a byte of 0x80
        // or more.
        auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text_[at_ + i]); };
        const std::uint8_t lead = byte(0);
        std::size_t need = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        // Lead bytes C0, C1 and F5 to FF, and continuation bytes in lead position, give 0. The
        // second byte's range is narrowed: A0 to BF after E0, 80 to 9F after ED, 90 to BF after
        // F0, and 80 to 8F after F4. This turns away overlong forms, surrogates and code points
        // past U+10FFFF; for example, ED A0 80 fails because A0 is above 9F.
        if (lead >= 0xC2 && lead <= 0xDF) need = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) need = 3, lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4) need = 4, lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
        else return 0;
        // The byte count is checked before any continuation byte is read.
        if (text_.size() - at_ < need) return 0;
        for (std::size_t i = 1; i < need; ++i) {
            const std::uint8_t low = i == 1 ? lo : 0x80, high = i == 1 ? hi : 0xBF;
            if (byte(i) < low || byte(i) > high) return 0;
        }
        return need;
    }

    // Starts with at_ on the opening quote and ends just after the closing one. Raw bytes below
    // 0x20 fail, escapes are decoded and ASCII is copied. A multi-byte sequence is copied whole
    // once it proves valid. Reaching the end without a closing quote fails.
    bool parse_string(std::string& out) {
        ++at_;  // the opening quote
        while (more()) {
            const auto c = static_cast<std::uint8_t>(peek());
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                ++at_;
                if (!parse_escape(out)) return false;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
                ++at_;
            } else {
                const std::size_t n = utf8_length();
                if (n == 0) return false;
                out.append(text_.substr(at_, n));
                at_ += n;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

inline std::optional<JsonValue> parse_json(std::string_view text) { return JsonParser(text).document(); }

// One line of the event stream: a JSON object with its one line feed at the end.
inline std::optional<JsonValue> parse_json_line(std::string_view line) {
    // The line must end in its only line feed, so "{}" and "{}\n{}\n" both fail. A carriage return
    // before the line feed is skipped as whitespace, so "{}\r\n" passes.
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) return std::nullopt;
    std::optional<JsonValue> value = parse_json(line.substr(0, line.size() - 1));
    // A valid document that is not an object, such as "1\n", is refused too.
    if (!value || value->kind != JsonValue::Kind::Object) return std::nullopt;
    return value;
}

}  // namespace selftest
