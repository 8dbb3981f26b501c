/*
 * Decodes UTF-8 one sequence at a time. is_valid_utf8 and decode_lossy both step through their
 * input by the length next_sequence returns, which is at least one byte, so an invalid subpart is
 * consumed and never looped on.
 */
#include "unicode/utf8.hpp"

#include <cstdint>

namespace unicode {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

// A lead byte outside C2..F4 (a continuation byte, C0, C1, F5..FF) is invalid and takes one byte.
Sequence next_sequence(std::string_view bytes, Form form) {
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t need;
    char32_t code_point;
    // The second byte's range narrows by lead: E0 needs A0..BF and F0 needs 90..BF (no overlong
    // forms), F4 allows 80..8F (nothing above U+10FFFF), ED allows 80..9F under Utf8 only.
    std::uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED && form == Form::Utf8) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    for (std::size_t i = 1; i < need; ++i) {
        const std::uint8_t lower = i == 1 ? lo : 0x80;
        const std::uint8_t upper = i == 1 ? hi : 0xBF;
        // Length i counts the bytes accepted so far: for E2 82 41 the subpart is two bytes, and 41
        // then decodes as "A".
        if (i >= bytes.size() || at(i) < lower || at(i) > upper) return {kReplacementCharacter, i, false};
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
        code_point = (code_point << 6) | (at(i) & 0x3F);
    }
    return {code_point, need, true};
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        // The default Form::Utf8 applies, so encoded surrogates count as invalid.
        const Sequence sequence = next_sequence(bytes);
        if (!sequence.valid) return false;
        bytes.remove_prefix(sequence.length);
    }
    return true;
}

std::string decode_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Copy runs of ASCII in one go: most captured output is ASCII.
        std::size_t run = i;
        while (run < bytes.size() && static_cast<std::uint8_t>(bytes[run]) < 0x80) ++run;
        if (run > i) {
            out.append(bytes.data() + i, run - i);
            i = run;
            continue;
        }
        const Sequence sequence = next_sequence(bytes.substr(i));
        if (sequence.valid) {
            // Valid sequences are copied as their original bytes, not re-encoded.
            out.append(bytes.data() + i, sequence.length);
        } else {
            // One U+FFFD per maximal invalid subpart: E2 82 41 becomes EF BF BD then "A".
            out.append(kReplacement);
        }
        i += sequence.length;
    }
    return out;
}

}  // namespace unicode
