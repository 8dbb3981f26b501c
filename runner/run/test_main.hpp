// The runner's entry operation: reads the process's command line, then
// shows help, rejects the command line, lists the selected cases or runs
// them, and ends the process with exit status 101 on any failure. It returns
// only when the exit status is 0.
#pragma once

#include <chrono>

#include "runner/entry.hpp"

namespace runner {

// Settings a test executable may change; the defaults are the runner's own.
struct RunnerSettings {
    // A case still running after this long gets the long-running notice.
    std::chrono::nanoseconds long_running_limit = std::chrono::seconds(60);
};

void test_main(Registry registry, const RunnerSettings& settings = {});

}  // namespace runner
