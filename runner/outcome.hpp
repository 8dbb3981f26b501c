// CaseOutcome and CompletedCase: how a finished case reaches the run loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "runner/entry.hpp"

namespace runner {

struct Passed {};
struct Failed {};
struct FailedWithMessage {
    std::string message;
};
struct Ignored {};
struct BenchmarkResult {
    double median_ns = 0;     // per iteration
    double deviation_ns = 0;  // per iteration
    std::uint64_t mb_per_s = 0;  // 0 when not measured
};
struct TimeLimitExceeded {};

using CaseOutcome = std::variant<Passed, Failed, FailedWithMessage, Ignored, BenchmarkResult, TimeLimitExceeded>;

// Failed, FailedWithMessage and TimeLimitExceeded fail a run.
inline bool is_failure(const CaseOutcome& outcome) {
    return std::holds_alternative<Failed>(outcome) || std::holds_alternative<FailedWithMessage>(outcome) ||
           std::holds_alternative<TimeLimitExceeded>(outcome);
}

struct CompletedCase {
    std::size_t number = 0;  // position among the selected cases, from 0
    TestEntry entry;         // as selected
    CaseOutcome outcome;
    std::optional<std::chrono::nanoseconds> elapsed;  // only when the body ran and times are measured
    std::string captured;  // bytes in write order; empty without capture
};

}  // namespace runner
