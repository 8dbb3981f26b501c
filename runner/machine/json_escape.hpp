// The escaped form of JSON string values.
//
// Quotes, backslashes, the control bytes 0x00-0x1F and 0x7F are escaped;
// every other byte, multi-byte UTF-8 sequences included, is kept. Bytes that
// are not valid UTF-8 are first decoded as the text form of captured output
// does (each invalid sequence becomes U+FFFD), so that every string written
// is UTF-8 and every line stays JSON, whatever a name or a case printed.
#pragma once

#include <string>
#include <string_view>

namespace runner::machine {

// Appends the escaped form of text to out, without surrounding quotes.
void append_json_escaped(std::string& out, std::string_view text);

std::string json_escaped(std::string_view text);

}  // namespace runner::machine
