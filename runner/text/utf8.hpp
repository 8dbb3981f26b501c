// UTF-8 checks and the lossy text form of captured bytes.
#pragma once

#include <string>
#include <string_view>

namespace runner::text {

bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8 with every invalid sequence (each maximal
// invalid subpart) replaced by U+FFFD; every other byte stays as it is.
std::string decode_lossy(std::string_view bytes);

}  // namespace runner::text
