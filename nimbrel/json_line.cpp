/*
 * Converts between a list of string key/value pairs and a one-line JSON object. encode_object
 * escapes every key and value with append_escaped, so no raw line break or control byte reaches
 * the output. decode_object runs a Reader, a forward-only cursor that skips JSON whitespace before
 * each token. It accepts only string members and refuses any text after the closing brace. Members
 * keep their order, and duplicate keys are kept too; member returns the first match.
 */
#include "nimbrel/json_line.hpp"

#include <cstdint>
#include <cstdio>

#include "unicode/utf8.hpp"

namespace nimbrel {

namespace {

void append_escaped(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                // The cast stops bytes from 0x80 upward, which are negative where char is signed,
                // from counting as controls.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// pos_ only moves forward. After a failed call it is left wherever the failure happened, and
// decode_object abandons the reader at that point.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Skips whitespace first, so blanks are allowed around every brace, colon and comma.
    bool eat(char c) {
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool at_end() {
        skip_blanks();
        return pos_ == text_.size();
    }

    std::optional<std::string> string() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            char e = text_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::optional<std::uint32_t> cp = hex4();
                    if (!cp) return std::nullopt;
                    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                        if (!(pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u')) return std::nullopt;
                        pos_ += 2;
                        std::optional<std::uint32_t> low = hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                    } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
                        return std::nullopt;
                    }
                    unicode::append_utf8(out, *cp);
                    break;
                }
                default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

private:
    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
    }
    // Reads exactly four hex digits in either case, and fails if fewer than four bytes remain.
    std::optional<std::uint32_t> hex4() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char h = text_[pos_++];
            value <<= 4;
            if (h >= '0' && h <= '9') value |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') value |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') value |= static_cast<std::uint32_t>(h - 'A' + 10);
            else return std::nullopt;
        }
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Writes members in the given order with no blanks; an empty list gives "{}".
std::string encode_object(const Members& members) {
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        append_escaped(out, members[i].first);
        out += ':';
        append_escaped(out, members[i].second);
    }
    out += '}';
    return out;
}

std::optional<Members> decode_object(std::string_view text) {
    Reader reader(text);
    if (!reader.eat('{')) return std::nullopt;
    Members members;
    // A trailing comma fails, because string() then finds '}' instead of a quote. Numbers, nested
    // objects and other non-string values fail the same way.
    if (!reader.eat('}')) {
        do {
            std::optional<std::string> key = reader.string();
            if (!key || !reader.eat(':')) return std::nullopt;
            std::optional<std::string> value = reader.string();
            if (!value) return std::nullopt;
            members.emplace_back(std::move(*key), std::move(*value));
        } while (reader.eat(','));
        if (!reader.eat('}')) return std::nullopt;
    }
    // Only whitespace may follow the closing brace.
    if (!reader.at_end()) return std::nullopt;
    return members;
}

// A linear scan, so with duplicate keys the earliest member wins.
std::optional<std::string> member(const Members& members, std::string_view key) {
    for (const auto& [k, v] : members) {
        if (k == key) return v;
    }
    return std::nullopt;
}

}  // namespace nimbrel
