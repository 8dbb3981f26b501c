#include "platform/console_text.hpp"

namespace platform {

namespace {

// Length of the sequence that a lead byte starts; 0 for a byte that starts
// none (a continuation byte, C0, C1, F5 and above).
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether second may follow lead. The surrogates' three-byte forms (ED A0
// to ED BF) are allowed: paths that are not valid UTF-16 travel that way.
bool may_follow(unsigned char lead, unsigned char second) {
    if ((second & 0xC0) != 0x80) return false;
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second <= 0x8F;
    return true;
}

}  // namespace

std::size_t unfinished_utf8_tail(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        std::size_t start = bytes.size() - back;
        auto lead = static_cast<unsigned char>(bytes[start]);
        if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: the lead is further back
        if (sequence_length(lead) <= back) return 0;
        for (std::size_t k = start + 1; k < bytes.size(); ++k) {
            auto next = static_cast<unsigned char>(bytes[k]);
            if (k == start + 1 ? !may_follow(lead, next) : (next & 0xC0) != 0x80) return 0;
        }
        return back;
    }
    return 0;
}

std::string Utf8Holdback::take(std::string_view bytes) {
    std::string text;
    text.reserve(held_.size() + bytes.size());
    text += held_;
    text += bytes;
    std::size_t tail = unfinished_utf8_tail(text);
    held_.assign(text, text.size() - tail, tail);
    text.resize(text.size() - tail);
    return text;
}

std::string Utf8Holdback::finish() {
    std::string rest = held_.empty() ? std::string() : std::string(kReplacementUtf8);
    held_.clear();
    return rest;
}

}  // namespace platform
