// The order in which a run starts its selected entries.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runner/entry.hpp"

namespace runner {

// With `run_benchmarks` false every selected entry is a test case (a
// benchmark then runs once as a test). With it true, benchmark entries are
// kept apart and follow all test cases in registry order. The test cases are
// reordered by shuffle_cases when there is a seed; benchmarks never are.
std::vector<TestEntry> order_for_run(std::vector<TestEntry> selected, bool run_benchmarks,
                                     std::optional<std::uint64_t> seed);

}  // namespace runner
