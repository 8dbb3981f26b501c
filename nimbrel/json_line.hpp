// The one-line JSON objects nimbrel stores: a flat object of string members.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {

using Members = std::vector<std::pair<std::string, std::string>>;

// {"key":"value",...} with JSON string escaping; no line break inside.
std::string encode_object(const Members& members);

// Parses what encode_object writes (any flat object of string members);
// nothing when the text is not one.
std::optional<Members> decode_object(std::string_view text);

// The value of a member, or nothing.
std::optional<std::string> member(const Members& members, std::string_view key);

}  // namespace nimbrel
