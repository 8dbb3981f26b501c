// Where a run's shuffle seed comes from.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "runner/cli/options.hpp"
#include "runner/fatal.hpp"

namespace runner {

using WallClockReader = std::function<std::chrono::system_clock::time_point()>;

// The given seed (--shuffle-seed or its variable) when present, shuffle or
// not; else, with `shuffle`, the wall clock read once as nanoseconds since
// 1970 (whole seconds times 10^9 plus the fraction, wrapping in 64 bits);
// else none. The clock is read only in the middle case; a clock before 1970
// is a FatalError whose message begins "Failed to get system time".
OrFatal<std::optional<std::uint64_t>> shuffle_seed(const RunOptions& options, const WallClockReader& wall_clock);

}  // namespace runner
