/*
 * Parses an unsigned 64-bit decimal number with an optional leading '+', rejecting empty text,
 * other characters and overflow with fixed messages.
 */
#include "runner/cli/number_rules.hpp"

namespace runner {

std::variant<std::uint64_t, std::string> parse_u64_number(std::string_view text) {
    if (text.empty()) return std::string("cannot parse integer from empty string");
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::string("invalid digit found in string");
    // Every character is checked before any arithmetic, so "99999999999999999999x" reports an
    // invalid digit, not overflow.
    for (char c : digits) {
        if (c < '0' || c > '9') return std::string("invalid digit found in string");
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (char c : digits) {
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) overflow = true;
        value = value * 10 + digit;
    }
    if (overflow) return std::string("number too large to fit in target type");
    return value;
}

}  // namespace runner
