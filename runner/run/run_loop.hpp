// run_cases: the run loop. Starts each case on a thread of its own, at most
// thread_count at a time, and reports every result on the calling thread (the
// runner's main thread) in the order the cases finish.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "runner/console/report_formatter.hpp"
#include "runner/console/tally.hpp"
#include "runner/entry.hpp"
#include "runner/run/run_case.hpp"

namespace runner {

struct LoopSettings {
    std::size_t thread_count = 1;
    bool fail_fast = false;
    bool run_tests = true;  // false: every case but a measured benchmark is reported as ignored
    CaseSettings case_settings;
    // After this long a case still running gets the long-running notice.
    std::chrono::nanoseconds long_running_limit = std::chrono::seconds(60);
};

// Returns success when the run ended (whatever the outcomes), or the first
// I/O error of the formatter or the log file, at which it stopped at once.
IoStatus run_cases(const std::vector<TestEntry>& order, const LoopSettings& settings, ReportFormatter& formatter,
                   RunTally& tally);

}  // namespace runner
