// The help text of -h/--help, built from the option table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/option_table.hpp"

namespace runner::cli {

// The whole help: usage line, one block per visible option, and the fixed
// tail. program_name is shown as given.
std::string help_text(std::string_view program_name);

// One option's block, ending in a line break: names padded to column 24 (or
// on a line of their own when they reach it), then the reflowed description.
std::string option_block(const OptionSpec& entry);

// The description as rows of at most 54 characters: words of each line joined
// by single blanks, each description line starting a new row, empty lines
// dropped. A word longer than 54 characters stands alone on its row.
std::vector<std::string> reflow_description(std::string_view description);

}  // namespace runner::cli
