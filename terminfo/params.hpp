// The parameter language of terminal capabilities.
//
// A capability such as setaf is a template: "%p1%d" pushes the first
// parameter on a stack and prints it, "%?...%t...%e...%;" chooses, "%{8}%<"
// compares, and so on. expand_capability turns a template and its
// parameters into the bytes the terminal is sent. Bad templates never fail:
// a pop from an empty stack gives 0 (or empty text), division by zero gives
// 0, an unknown code prints nothing, and an unclosed conditional ends at the
// end of the template.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace terminfo {

// A parameter: a number, or text for the codes that print or measure text.
using CapabilityParam = std::variant<std::int32_t, std::string>;

// The static variables A to Z (%PA, %gA). They keep their values from one
// expansion to the next for as long as the caller keeps this; the dynamic
// variables a to z start at 0 in every expansion.
struct StaticVariables {
    std::array<std::int32_t, 26> values{};
};

// Parameters beyond the nine a template can name are ignored; missing ones
// are 0.
std::string expand_capability(std::string_view capability, std::span<const CapabilityParam> params,
                              StaticVariables& statics);
// The same with static variables that start at 0.
std::string expand_capability(std::string_view capability, std::span<const CapabilityParam> params);

// A sequence without its padding delays ("$<2>", "$<5*/>"): those say how
// long to wait after sending and are not meant for the terminal.
std::string without_padding(std::string_view sequence);

}  // namespace terminfo
