// run_case: runs one case's body on the calling thread (the case's own
// thread) and turns the way it ended into a CompletedCase.
#pragma once

#include <cstddef>
#include <optional>

#include "runner/cli/options.hpp"
#include "runner/entry.hpp"
#include "runner/outcome.hpp"

namespace runner {

struct CaseSettings {
    bool capture = true;                       // a fresh sink for the body
    std::optional<TimingOptions> timing;       // measure the body, and check it under --ensure-time
    bool measure_benchmarks = false;           // --bench: time benchmark bodies
    bool keep_passing_output = false;          // --show-output: a pass's output is shown
};

CompletedCase run_case(std::size_t number, const TestEntry& entry, const CaseSettings& settings);

}  // namespace runner
