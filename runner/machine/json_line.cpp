/*
 * Builds one JSON object line in a single string that starts as "{ ". Each typed method first
 * calls key, then appends its value and returns the builder, so calls chain. finish closes the
 * object with " }" and a line feed and moves the string out.
 */
#include "runner/machine/json_line.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "runner/machine/decimal.hpp"
#include "runner/machine/json_escape.hpp"

namespace runner::machine {

void JsonLine::key(std::string_view key) {
    // Every member but the first gets ", " before it, so members a and b give { "a": 1, "b": 2 }.
    if (!first_) line_ += ", ";
    first_ = false;
    line_ += '"';
    line_ += key;
    line_ += "\": ";
}

JsonLine& JsonLine::string(std::string_view key, std::string_view value) {
    this->key(key);
    line_ += '"';
    append_json_escaped(line_, value);
    line_ += '"';
    return *this;
}

JsonLine& JsonLine::number(std::string_view key, std::uint64_t value) {
    this->key(key);
    // 24 bytes hold the 20 digits of the largest uint64_t, so to_chars always has room here.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    line_.append(digits, end);
    return *this;
}

JsonLine& JsonLine::real(std::string_view key, double value) {
    this->key(key);
    // JSON has no literal for infinity or NaN.
    if (std::isfinite(value)) {
        append_plain_decimal(line_, value);
    } else {
        line_ += "null";
    }
    return *this;
}

JsonLine& JsonLine::boolean(std::string_view key, bool value) {
    this->key(key);
    line_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::seconds(std::string_view key, std::chrono::nanoseconds value) {
    this->key(key);
    append_seconds(line_, value);
    return *this;
}

std::string JsonLine::finish() {
    line_ += " }\n";
    // Moving out leaves line_ valid but unspecified, which is why finish is called once.
    return std::move(line_);
}

}  // namespace runner::machine
