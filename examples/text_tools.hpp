// A small text library, the code under test of the example suite.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text_tools {

// text without the blanks, tabs and line ends at its two ends.
std::string_view trim(std::string_view text);

// The words of text, split at runs of blanks.
std::vector<std::string> words(std::string_view text);

}  // namespace text_tools
