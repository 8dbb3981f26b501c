// The cases that TESTRUN_CASE registered in this process, as entries.
#pragma once

#include <vector>

#include "runner/entry.hpp"

namespace runner {

// A copy of every registered entry, in registration order. The entries'
// texts stay valid for the life of the process.
std::vector<TestEntry> registered_cases();

}  // namespace runner
