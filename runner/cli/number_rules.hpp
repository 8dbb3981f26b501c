// The number rules shared by every numeric option and variable: an optional
// "+" and at least one decimal digit, fitting in 64 unsigned bits.
#pragma once

#include <cstdint>
#include <climits>
#include <string>
#include <string_view>
#include <variant>

namespace runner {

// The number, or the reason it is not one: "cannot parse integer from empty
// string", "invalid digit found in string" or "number too large to fit in
// target type".
std::variant<std::uint64_t, std::string> parse_u64_number(std::string_view text);

}  // namespace runner
