// What the pretty and terse reports are built with.
#pragma once

#include <cstddef>
#include <optional>

#include "runner/cli/options.hpp"

namespace runner {

// The defaults are those of a listing: no colour, no padding, one thread,
// no times.
struct ConsoleSettings {
    bool use_color = false;    // should_use_color(...) for a run; false for a listing
    std::size_t name_width = 0;  // benchmark_name_width(registry) when the run measures benchmarks, else 0
    bool multi_thread = false;   // the run's thread count is above 1
    std::optional<TimingOptions> time_options;  // RunOptions::time_options; the terse report ignores it
};

}  // namespace runner
