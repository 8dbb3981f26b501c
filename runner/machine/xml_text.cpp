#include "runner/machine/xml_text.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "runner/machine/valid_text.hpp"

namespace runner::machine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEmptySection = "<![CDATA[]]>";

// Bytes an encoder has to look at; every other byte is copied as it is.
// 0xEF leads U+FFFE and U+FFFF.
constexpr std::array<bool, 256> make_special(std::string_view markup) {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) table[byte] = byte != '\t' && byte != '\n' && byte != '\r';
    for (char c : markup) table[static_cast<std::uint8_t>(c)] = true;
    table[0xEF] = true;
    return table;
}

constexpr std::array<bool, 256> kCdataSpecial = make_special("]<\n");
constexpr std::array<bool, 256> kAttributeSpecial = make_special("&<\"\n");

// What replaces the bytes at p, and how many it consumes (0: keep the byte).
struct Replacement {
    std::string_view text;
    std::size_t consumed = 0;
};

// The characters XML 1.0 forbids, in valid UTF-8: control bytes (the caller's
// table holds only the forbidden ones) and EF BF BE / EF BF BF.
Replacement forbidden_character(const char* p, std::size_t left) {
    const auto byte = static_cast<std::uint8_t>(*p);
    if (byte < 0x20) return {kReplacement, 1};
    if (byte == 0xEF && left >= 3 && static_cast<std::uint8_t>(p[1]) == 0xBF &&
        (static_cast<std::uint8_t>(p[2]) == 0xBE || static_cast<std::uint8_t>(p[2]) == 0xBF)) {
        return {kReplacement, 3};
    }
    return {};
}

Replacement cdata_replacement(const char* p, std::size_t left) {
    switch (*p) {
    case ']':
        if (left >= 3 && p[1] == ']' && p[2] == '>') return {"]]]]><![CDATA[>", 3};
        return {};
    case '<':
        if (left >= 2 && p[1] == '?') return {"<]]><![CDATA[?", 2};
        return {};
    case '\n':
        return {"]]>&#xA;<![CDATA[", 1};
    default:
        return forbidden_character(p, left);
    }
}

Replacement attribute_replacement(const char* p, std::size_t left) {
    switch (*p) {
    case '&':
        return {"&amp;", 1};
    case '<':
        return {"&lt;", 1};
    case '"':
        return {"&quot;", 1};
    case '\n':
        return {"&#xA;", 1};
    default:
        return forbidden_character(p, left);
    }
}

// The patterns cannot overlap one another, so a single left-to-right pass
// gives the same result as applying the replacements one after the other.
// Two passes over the text: the first sizes the output exactly, so it grows
// once; the second writes straight into place. Both take the same decisions.
template <class Replace>
void replace_all(std::string& out, std::string_view text, const std::array<bool, 256>& special, Replace replace) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::size_t size = 0;
    for (const char* p = begin; p != end;) {
        const Replacement r =
            special[static_cast<std::uint8_t>(*p)] ? replace(p, static_cast<std::size_t>(end - p)) : Replacement{};
        size += r.consumed == 0 ? 1 : r.text.size();
        p += r.consumed == 0 ? 1 : r.consumed;
    }
    const std::size_t start = out.size();
    out.resize(start + size);
    char* w = out.data() + start;
    for (const char* p = begin; p != end;) {
        const Replacement r =
            special[static_cast<std::uint8_t>(*p)] ? replace(p, static_cast<std::size_t>(end - p)) : Replacement{};
        if (r.consumed == 0) {
            *w++ = *p++;
        } else {
            std::memcpy(w, r.text.data(), r.text.size());
            w += r.text.size();
            p += r.consumed;
        }
    }
}

// Removes every "<![CDATA[]]>" from out[from..], in place and in one pass.
void remove_empty_sections(std::string& out, std::size_t from) {
    std::size_t match = out.find(kEmptySection, from);
    if (match == std::string::npos) return;
    std::size_t write = match;
    while (match != std::string::npos) {
        const std::size_t read = match + kEmptySection.size();
        match = out.find(kEmptySection, read);
        const std::size_t stop = match == std::string::npos ? out.size() : match;
        std::memmove(out.data() + write, out.data() + read, stop - read);
        write += stop - read;
    }
    out.resize(write);
}

}  // namespace

void append_cdata(std::string& out, std::string_view text) {
    with_valid_utf8(text, [&](std::string_view valid) {
        out += "<![CDATA[";
        const std::size_t body = out.size();
        replace_all(out, valid, kCdataSpecial, cdata_replacement);
        remove_empty_sections(out, body);
        out += "]]>";
    });
}

void append_xml_attribute(std::string& out, std::string_view value) {
    with_valid_utf8(value, [&](std::string_view valid) { replace_all(out, valid, kAttributeSpecial, attribute_replacement); });
}

std::string cdata_form(std::string_view text) {
    std::string out;
    append_cdata(out, text);
    return out;
}

std::string attribute_form(std::string_view value) {
    std::string out;
    append_xml_attribute(out, value);
    return out;
}

}  // namespace runner::machine
