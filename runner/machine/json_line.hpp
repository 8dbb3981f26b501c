// One event of the JSON stream, put together whole before it is written:
// "{ ", members separated by ", ", " }", line feed. A member is the key in
// double quotes, ": " and the value; strings in their escaped form between
// double quotes, numbers and booleans bare.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace runner::machine {

class JsonLine {
public:
    // Keys are fixed words of the stream and are written as they are.
    JsonLine& string(std::string_view key, std::string_view value);
    JsonLine& number(std::string_view key, std::uint64_t value);
    JsonLine& real(std::string_view key, double value);  // null when not finite
    JsonLine& boolean(std::string_view key, bool value);
    JsonLine& seconds(std::string_view key, std::chrono::nanoseconds value);

    // The finished line, ending in a line feed. Call once.
    std::string finish();

private:
    void key(std::string_view key);

    std::string line_ = "{ ";
    bool first_ = true;
};

}  // namespace runner::machine
