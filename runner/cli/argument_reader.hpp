// Reading the arguments: which options were given, with which values, and
// which free arguments (the filters) stand among them.
//
// This step knows only the syntax: option arguments, "--", long names with
// inline values, short clusters, values taken from the next argument, and the
// rule that no option but --skip is given twice. What the values mean is
// checked afterwards (validation.hpp).
#pragma once

#include <array>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runner/cli/option_table.hpp"

namespace runner::cli {

struct ReadArguments {
    // Free arguments, in command-line order.
    std::vector<std::string> free;
    // Per option (indexed by OptionId), one element per time it was given:
    // its value, or the empty text for a flag.
    std::array<std::vector<std::string>, kOptionCount> given;

    bool has(OptionId id) const { return !given[static_cast<std::size_t>(id)].empty(); }
    // The value of an option given once; the caller checks has() first.
    const std::string& value(OptionId id) const { return given[static_cast<std::size_t>(id)].front(); }
    const std::vector<std::string>& values(OptionId id) const { return given[static_cast<std::size_t>(id)]; }
};

struct ReadError {
    std::string message;
};

// Reads the arguments after the program's name. The first fault in argument
// order ends reading; after that, the first option (in table order,
// --nocapture last) given more than once is a fault too.
std::variant<ReadArguments, ReadError> read_arguments(std::span<const std::string> arguments);

}  // namespace runner::cli
