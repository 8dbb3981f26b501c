// Clocks: monotonic for measuring, wall for seeds.
#pragma once

#include <chrono>

namespace platform {

using MonotonicClock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

}  // namespace platform
