// Text on its way to and from a console, which speaks UTF-16 while we speak
// UTF-8. Pure rules, built and tested on every platform; the Windows console
// code uses them (with wchar_t units; tests use char16_t).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// U+FFFD in UTF-8: what an unfinished sequence becomes when nothing more
// comes to finish it.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Holds back the start of a character whose other bytes have not been
// written yet: a writer may hand a character over in pieces (a byte at a
// time), and the console must get it whole.
class Utf8Holdback {
public:
    // What was held back followed by bytes, up to where the last character
    // is unfinished; that start of a character is held back.
    std::string take(std::string_view bytes);
    // What is held back, as U+FFFD (or nothing when nothing is); afterwards
    // nothing is.
    std::string finish();
    bool holds_back() const { return !held_.empty(); }

private:
    std::string held_;
};

// Length of the start of a character at the end of bytes: a lead byte and
// the continuation bytes that may follow it, fewer than the character
// needs. Zero when bytes end on a whole character or on bytes that nothing
// could make valid.
std::size_t unfinished_utf8_tail(std::string_view bytes);

inline bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Length of the next chunk of text to hand to the console: at most limit
// units (limit at least 1), never ending between the halves of a surrogate
// pair, never empty when text is not.
template <class Unit>
std::size_t utf16_chunk_length(std::basic_string_view<Unit> text, std::size_t limit) {
    std::size_t n = text.size() < limit ? text.size() : limit;
    if (n > 1 && n < text.size() && is_high_surrogate(static_cast<char16_t>(text[n - 1])) &&
        is_low_surrogate(static_cast<char16_t>(text[n]))) {
        --n;
    }
    return n;
}

// Text typed at a console, as successive reads deliver it in UTF-16: a
// Ctrl+Z at the start of a line ends it (the console's own end of input),
// and a surrogate pair that two reads cut apart is joined again.
template <class Unit>
class ConsoleInputText {
public:
    // The units of one read that belong to the input and are complete,
    // after what an earlier read held back. Nothing once the input ended.
    std::basic_string<Unit> take(std::basic_string_view<Unit> units) {
        std::basic_string<Unit> text;
        if (ended_) return text;
        text.swap(held_);
        for (Unit unit : units) {
            if (unit == Unit(0x1A) && at_line_start_) {
                ended_ = true;
                return text;
            }
            at_line_start_ = unit == Unit('\n');
            text += unit;
        }
        if (!text.empty() && is_high_surrogate(static_cast<char16_t>(text.back()))) {
            held_.assign(1, text.back());
            text.pop_back();
        }
        return text;
    }
    // What is still held back when no read comes any more: a high surrogate
    // without its partner, passed on as it is.
    std::basic_string<Unit> finish() {
        std::basic_string<Unit> rest;
        rest.swap(held_);
        return rest;
    }
    // Whether a Ctrl+Z at the start of a line ended the input.
    bool ended() const { return ended_; }

private:
    std::basic_string<Unit> held_;
    bool at_line_start_ = true;
    bool ended_ = false;
};

}  // namespace platform
