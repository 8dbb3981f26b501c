// How many cases a run may start at once.
#pragma once

#include <cstddef>
#include <optional>

#include "runner/cli/options.hpp"
#include "runner/environment.hpp"
#include "runner/fatal.hpp"

namespace runner {

// --test-threads when given (the variable is then not read); else the
// test-threads variable, which must be a positive integer by the number rules
// (anything else, "0" included, is a FatalError naming the variable and its
// value); else `available` (the processors this process may use); else 1.
OrFatal<std::size_t> thread_count(const RunOptions& options, const Environment& env,
                                  std::optional<std::size_t> available);

}  // namespace runner
