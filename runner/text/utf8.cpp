#include "runner/text/utf8.hpp"

#include <cstdint>

namespace runner::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at the front of bytes, or 0 when it is
// invalid; on 0, *bad is set to the length of the maximal invalid subpart.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t* bad) {
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        *bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i < need; ++i) {
        std::uint8_t lower = i == 1 ? lo : 0x80;
        std::uint8_t upper = i == 1 ? hi : 0xBF;
        if (i >= bytes.size() || at(i) < lower || at(i) > upper) {
            *bad = i;
            return 0;
        }
    }
    return need;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t bad = 0;
        std::size_t n = valid_sequence_length(bytes, &bad);
        if (n == 0) return false;
        bytes.remove_prefix(n);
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
        std::size_t bad = 0;
        std::size_t n = valid_sequence_length(bytes.substr(i), &bad);
        if (n == 0) {
            out.append(kReplacement);
            i += bad;
        } else {
            out.append(bytes.data() + i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace runner::text
