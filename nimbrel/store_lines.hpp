// The alarm store read line by line, holding no line longer than the
// longest an alarm can be: a store of junk cannot fill memory.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/result.hpp"

namespace nimbrel {

// Up to `size` bytes into `into`; 0 at the end of the input.
using ReadSome = std::function<platform::Result<std::size_t>(char* into, std::size_t size)>;
// A line's number (from 1) and its bytes without the line feed, or nothing
// for a line longer than the longest allowed, which is passed over unread
// from the point where it became too long.
using OnLine = std::function<void(std::size_t number, std::optional<std::string_view> line)>;

// Every line of the input; the last needs no line feed, and an empty last
// piece is no line. Stops at the first read error.
platform::Status for_each_line(const ReadSome& read, std::size_t longest, const OnLine& on_line);

}  // namespace nimbrel
