// A small XML 1.0 well-formedness checker for the JUnit document (tests and
// fuzz targets). It accepts the subset the report writes (an XML declaration,
// elements, attributes, character data, character and entity references,
// CDATA sections, whitespace around the root) and rejects everything else,
// comments and processing instructions included. Every character must be an
// XML 1.0 Char in valid UTF-8. Text and attribute values come back with
// references resolved and CDATA verbatim; line ends and attribute whitespace
// are left as written (no normalisation), so callers can compare bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "selftest/machine/utf8_codec.hpp"

namespace selftest {

// Node of the parsed tree; text joins all character data of the element even when children sit
// between the pieces, so "a<c/>b" gives "ab".
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // character data directly inside, all pieces joined
    std::vector<XmlElement> children;

    // Linear search in document order; the parser refuses repeated names, so at most one attribute
    // can match.
    const std::string* attribute(std::string_view key) const {
        for (const auto& [name, value] : attributes) {
            if (name == key) return &value;
        }
        return nullptr;
    }
};

// The XML 1.0 Char production: it leaves out most C0 controls, the surrogates, U+FFFE and U+FFFF.
inline bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Recursive descent over a cursor at_ into text_, a view the parser does not own, so the text must
// outlive it; a failing step may leave at_ anywhere, and the whole parse is then abandoned.
class XmlParser {
public:
    explicit XmlParser(std::string_view text) : text_(text) {}

    std::optional<XmlElement> document() {
        // The whole text is checked for valid UTF-8 and Chars up front, so the byte scanning below
        // can copy the bytes of multibyte characters as plain content without decoding them.
        const auto codes = decode_utf8(text_);
        if (!codes) return std::nullopt;
        for (std::uint32_t c : *codes) {
            if (!is_xml_char(c)) return std::nullopt;
        }
        // The declaration must come first, with nothing before it, not even whitespace.
        if (!declaration()) return std::nullopt;
        skip_space();
        XmlElement root;
        if (!take("<") || !element(root, 0)) return std::nullopt;
        skip_space();
        if (at_ != text_.size()) return std::nullopt;
        return root;
    }

private:
    bool more() const { return at_ < text_.size(); }
    char peek() const { return text_[at_]; }
    // substr clamps at the end, so a word longer than what remains compares unequal instead of
    // reading past the text.
    bool starts(std::string_view word) const { return text_.substr(at_, word.size()) == word; }
    bool take(std::string_view word) {
        if (!starts(word)) return false;
        at_ += word.size();
        return true;
    }
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Returns whether anything was skipped, so callers can demand a separator.
    bool skip_space() {
        const std::size_t start = at_;
        while (more() && is_space(peek())) ++at_;
        return at_ != start;
    }
    // Names are ASCII only.
    static bool is_name_start(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    }
    static bool is_name_char(char c) {
        return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool name(std::string& out) {
        if (!more() || !is_name_start(peek())) return false;
        const std::size_t start = at_;
        while (more() && is_name_char(peek())) ++at_;
        out.assign(text_.substr(start, at_ - start));
        return true;
    }

    // <?xml version="1.0" encoding="..."?>, the encoding optional.
    bool declaration() {
        if (!take("<?xml") || !skip_space() || !take("version=\"1.0\"")) return false;
        // Without a space before it, the encoding is not read, and take("?>") then fails; the
        // encoding value may be empty.
        if (skip_space() && take("encoding=\"")) {
            while (more() && peek() != '"') {
                if (!is_name_char(peek())) return false;
                ++at_;
            }
            if (!take("\"")) return false;
            skip_space();
        }
        return take("?>");
    }

    // After '&': a character reference or one of the five predefined entities.
    bool reference(std::string& out) {
        if (take("#x")) {
            std::uint32_t code = 0;
            std::size_t digits = 0;
            while (more() && std::string_view("0123456789abcdefABCDEF").find(peek()) != std::string_view::npos) {
                const char c = peek();
                // (c | 0x20) lowers A-F, so "&#x1F;" gives 31.
                code = code * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
                // Stopping as soon as the value exceeds 0x10FFFF keeps it in range: the largest
                // value before the next step, 0x10FFFF*16+15, still fits in 32 bits.
                if (code > 0x10FFFF) return false;
                ++at_, ++digits;
            }
            // "&#x;", a missing ';' and "&#x1;" all fail here.
            if (digits == 0 || !take(";") || !is_xml_char(code)) return false;
            append_utf8(out, code);
            return true;
        }
        if (take("#")) {
            std::uint32_t code = 0;
            std::size_t digits = 0;
            while (more() && peek() >= '0' && peek() <= '9') {
                code = code * 10 + static_cast<std::uint32_t>(peek() - '0');
                if (code > 0x10FFFF) return false;
                ++at_, ++digits;
            }
            if (digits == 0 || !take(";") || !is_xml_char(code)) return false;
            append_utf8(out, code);
            return true;
        }
        // The names are matched with their ';', and any other name fails, so "&x;" is rejected.
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [entity, c] : kEntities) {
            if (take(entity)) {
                out += c;
                return true;
            }
        }
        return false;
    }

    bool attribute_value(std::string& out) {
        // Either quote opens a value, and only the same quote ends it; the other kind is ordinary
        // content.
        if (!more() || (peek() != '"' && peek() != '\'')) return false;
        const char quote = peek();
        ++at_;
        while (more() && peek() != quote) {
            const char c = peek();
            ++at_;
            // Raw tabs and line ends are kept as written, but a raw '<' is refused.
            if (c == '<') return false;
            if (c == '&') {
                if (!reference(out)) return false;
            } else {
                out += c;
            }
        }
        // Reaching the end of the text without a closing quote fails here.
        return take(std::string_view(&quote, 1));
    }

    // After '<'.
    bool element(XmlElement& out, int depth) {
        // The root is depth 0, so nesting stops at 65 levels and recursion stays bounded for fuzz
        // input.
        if (depth > 64 || !name(out.name)) return false;
        for (;;) {
            const bool spaced = skip_space();
            if (take("/>")) return true;
            if (take(">")) break;
            // An attribute needs whitespace before it, so "<a b='1'c='2'>" is refused.
            if (!spaced) return false;
            std::pair<std::string, std::string> attr;
            if (!name(attr.first)) return false;
            skip_space();
            if (!take("=")) return false;
            skip_space();
            if (!attribute_value(attr.second)) return false;
            if (out.attribute(attr.first)) return false;
            out.attributes.push_back(std::move(attr));
        }
        return content(out, depth);
    }

    bool content(XmlElement& out, int depth) {
        while (more()) {
            if (take("</")) {
                std::string closing;
                if (!name(closing) || closing != out.name) return false;
                skip_space();
                return take(">");
            }
            // Kept verbatim up to the first "]]>"; CDATA sections do not nest.
            if (take("<![CDATA[")) {
                const std::size_t end = text_.find("]]>", at_);
                if (end == std::string_view::npos) return false;
                out.text.append(text_.substr(at_, end - at_));
                at_ = end + 3;
                continue;
            }
            // Checked after CDATA, so comments, DOCTYPE and processing instructions all fail.
            if (starts("<!") || starts("<?")) return false;
            if (take("<")) {
                XmlElement child;
                if (!element(child, depth + 1)) return false;
                out.children.push_back(std::move(child));
                continue;
            }
            if (take("&")) {
                if (!reference(out.text)) return false;
                continue;
            }
            // XML forbids a literal "]]>" in text; a single ']' is fine.
            if (starts("]]>")) return false;
            out.text += peek();
            ++at_;
        }
        // Running out of text inside an element means no end tag was found.
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

inline std::optional<XmlElement> parse_xml(std::string_view text) { return XmlParser(text).document(); }

// What a document can carry of a valid UTF-8 text: each character that is
// not an XML 1.0 Char becomes U+FFFD.
inline std::string xml_carried_text(std::string_view valid_utf8) {
    // Precondition: the text is valid UTF-8, otherwise value() throws std::bad_optional_access;
    // callers pass the output of lossy_utf8.
    const std::vector<std::uint32_t> codes = decode_utf8(valid_utf8).value();
    std::string out;
    // For example "\x01" becomes U+FFFD while a tab stays.
    for (std::uint32_t code : codes) append_utf8(out, is_xml_char(code) ? code : 0xFFFD);
    return out;
}

}  // namespace selftest
