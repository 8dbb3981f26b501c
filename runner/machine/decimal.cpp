/*
 * Turns doubles into plain decimal text. std::to_chars gives the shortest form that reads back as
 * the same value. Any exponent in that form is expanded by moving the decimal point over the
 * digits and padding with zeros. append_seconds turns a duration into seconds as a double and
 * sends it through the same path.
 */
#include "runner/machine/decimal.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace runner::machine {

namespace {

// Writes the digits of a shortest form "d.ddde[+-]XX" (mantissa without its
// sign) with the decimal point moved by the exponent.
void expand_exponent(std::string& out, std::string_view mantissa, int exponent) {
    std::string digits;
    // A mantissa without a point is a single digit, so the point is taken to sit after all its
    // digits.
    std::size_t point = mantissa.find('.');
    if (point == std::string_view::npos) {
        point = mantissa.size();
        digits.assign(mantissa);
    } else {
        digits.assign(mantissa.substr(0, point));
        digits.append(mantissa.substr(point + 1));
    }
    // Where the point falls in digits; the shortest form has no trailing zeros.
    const long long at = static_cast<long long>(point) + exponent;
    if (at <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-at), '0');
        out += digits;
    } else if (static_cast<std::size_t>(at) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(at) - digits.size(), '0');
    } else {
        // Here the point falls inside the digits: digits 12345 with at 2 become 12.345.
        out.append(digits, 0, static_cast<std::size_t>(at));
        out += '.';
        out.append(digits, static_cast<std::size_t>(at));
    }
}

}  // namespace

void append_plain_decimal(std::string& out, double value) {
    assert(std::isfinite(value));
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    assert(ec == std::errc());
    std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = shortest.find('e');
    // Without an 'e', the shortest form is already plain and is copied as it is.
    if (e == std::string_view::npos) {
        out += shortest;
        return;
    }
    std::string_view mantissa = shortest.substr(0, e);
    // The sign is written first, so the expansion sees only digits and a point.
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string_view exponent_text = shortest.substr(e + 1);
    // A leading '+' is dropped, since from_chars reads a '-' but not a '+'.
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    expand_exponent(out, mantissa, exponent);
}

void append_seconds(std::string& out, std::chrono::nanoseconds duration) {
    constexpr std::int64_t kPerSecond = 1'000'000'000;
    // Negative counts are clamped to zero before the split.
    const std::int64_t ns = duration.count() < 0 ? 0 : duration.count();
    const double seconds =
        static_cast<double>(ns / kPerSecond) + static_cast<double>(ns % kPerSecond) / static_cast<double>(kPerSecond);
    append_plain_decimal(out, seconds);
}

std::string seconds_text(std::chrono::nanoseconds duration) {
    std::string out;
    append_seconds(out, duration);
    return out;
}

}  // namespace runner::machine
