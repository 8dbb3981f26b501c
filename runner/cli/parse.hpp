// parse_command_line: from the process's arguments to a ParseOutcome.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runner/cli/options.hpp"
#include "runner/environment.hpp"

namespace runner {

struct ParseRun {
    RunOptions options;
};
// -h/--help was given; the caller writes the text to standard output.
struct ParseHelpShown {
    std::string help_text;
};
// The command line is rejected; the caller writes "error: " + message.
struct ParseUsageError {
    std::string message;
};
// A malformed environment variable stops the process with a fatal-error
// report carrying this message.
struct ParseFatal {
    std::string message;
};

using ParseOutcome = std::variant<ParseRun, ParseHelpShown, ParseUsageError, ParseFatal>;

// args[0] is the program's name as invoked (used only in the help's usage
// line); the rest are parsed. Every argument is valid UTF-8 (the caller checks).
// Variables are read from env only at the moments the parse needs them.
ParseOutcome parse_command_line(const std::vector<std::string>& args, const Environment& env);

}  // namespace runner
