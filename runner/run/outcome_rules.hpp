// How the way a body ended becomes a CaseOutcome.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runner/cli/options.hpp"
#include "runner/entry.hpp"
#include "runner/outcome.hpp"

namespace runner {

// The body returned a pass (a measured benchmark carries its result).
struct BodyPassed {
    std::optional<BenchmarkResult> benchmark;
};
// A failure left the body, or the body returned a failure text. A failure
// that is not a CaseFailure has no message, only a type.
struct BodyFailed {
    std::optional<std::string> message;
    std::string type_name;
};
using BodyEnd = std::variant<BodyPassed, BodyFailed>;

// The outcome before the time check, by the entry's should_panic.
CaseOutcome settle_outcome(const TestEntry& entry, const BodyEnd& end);

// Under --ensure-time, a pass that took at least the critical time of its
// kind becomes TimeLimitExceeded.
CaseOutcome apply_time_check(CaseOutcome outcome, const TestEntry& entry, const std::optional<TimingOptions>& timing,
                             std::optional<std::chrono::nanoseconds> elapsed);

// The text between double quotes, with \\, \", \t, \r, \n, \0 and \u{..}
// for the other non-printable characters.
std::string quoted(std::string_view text);

}  // namespace runner
