#include "runner/console/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace runner {

namespace {

// Fixed notation with the given decimals, independent of the locale.
std::string fixed_text(double value, int decimals) {
    std::array<char, 400> buffer;  // enough for any finite double in fixed notation
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (error != std::errc{}) return "?";
    return std::string(buffer.data(), end);
}

void pad_left(std::string& text, std::size_t width, char fill) {
    if (text.size() < width) text.insert(0, width - text.size(), fill);
}

}  // namespace

std::string thousands_text(double n) {
    // Rounding to the shown cents first (the way the units group would round)
    // keeps a remainder such as 999.999 from printing as "1000.00" inside a
    // later group: 1999.999 gives "2,000.00", not "1,1000.00".
    std::string rounded = fixed_text(n, 2);
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), n);
    constexpr std::array<double, 3> kBases{1e9, 1e6, 1e3};
    std::string text;
    bool written = false;
    for (double base : kBases) {
        if (written || n / base >= 1) {
            std::string group = fixed_text(std::floor(n / base), 0);
            if (written) pad_left(group, 3, '0');
            text += group;
            text += ',';
            written = true;
        }
        n = std::fmod(n, base);
    }
    std::string units = fixed_text(n, 2);
    if (written) pad_left(units, 6, '0');
    return text + units;
}

std::string benchmark_text(const BenchmarkResult& result) {
    std::string text = thousands_text(result.median_ns);
    pad_left(text, 14, ' ');
    text += " ns/iter (+/- ";
    text += thousands_text(result.deviation_ns);
    text += ')';
    if (result.mb_per_s != 0) {
        text += " = ";
        text += std::to_string(result.mb_per_s);
        text += " MB/s";
    }
    return text;
}

std::string seconds_text(std::chrono::nanoseconds elapsed, int decimals) {
    return fixed_text(std::chrono::duration<double>(elapsed).count(), decimals);
}

}  // namespace runner
