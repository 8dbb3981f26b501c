// Validation: from the options as read to the parse's outcome.
//
// The steps run in a fixed order and the first fault ends them: help, the -Z
// gate, the gated flags, the time limits, shuffle, shuffle seed, the plain
// flags, --include-ignored with --ignored, --test-threads, --color, --format.
// Environment variables are read here, each only when its option is absent.
#pragma once

#include <string_view>

#include "runner/cli/argument_reader.hpp"
#include "runner/cli/parse.hpp"
#include "runner/environment.hpp"

namespace runner::cli {

ParseOutcome validate(const ReadArguments& read, const Environment& env, std::string_view program_name);

}  // namespace runner::cli
