// The time limits of --report-time and --ensure-time, from the three
// time-threshold variables (TESTRUN_TIME_UNIT, TESTRUN_TIME_INTEGRATION,
// TESTRUN_TIME_DOCTEST), each "WARN_MS,CRITICAL_MS".
#pragma once

#include <string_view>
#include <variant>

#include "runner/cli/options.hpp"
#include "runner/environment.hpp"
#include "runner/fatal.hpp"

namespace runner::cli {

// One variable's value as limits, or the message of its first fault: no
// comma, a side that is not a number (warn side first), warn above critical.
std::variant<DurationLimits, FatalError> parse_duration_limits(std::string_view variable, std::string_view value);

// Reads the variables in the order unit, integration, documentation; an unset
// variable keeps its kind's default. The first malformed one is fatal.
OrFatal<TimingOptions> read_timing_options(const Environment& env, bool fail_on_critical);

}  // namespace runner::cli
