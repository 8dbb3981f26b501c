// RunPlan: what a run works out before its first case starts. Built once on
// the runner's main thread and never changed afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "runner/entry.hpp"

namespace runner {

struct RunPlan {
    std::size_t filtered_out = 0;               // registry entries select_cases did not keep
    std::optional<std::uint64_t> shuffle_seed;  // from shuffle_seed(), or none
    std::size_t thread_count = 1;               // from thread_count(), at least 1
    std::vector<TestEntry> cases;               // start order, from order_for_run()
};

}  // namespace runner
