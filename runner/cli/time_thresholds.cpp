/*
 * Parses the WARN,CRITICAL millisecond pairs of the time-threshold variables into DurationLimits
 * and collects them into TimingOptions. read_timing_options reads each variable in turn and keeps
 * the defaults for unset ones. It hands each set value to parse_duration_limits, whose first
 * failure becomes the returned fatal error.
 */
#include "runner/cli/time_thresholds.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "runner/cli/number_rules.hpp"
#include "runner/env_names.hpp"

namespace runner::cli {

namespace {

// Milliseconds past what nanoseconds can hold (about 292 years) saturate
// rather than overflow; the limits then mean "never".
std::chrono::nanoseconds from_millis(std::uint64_t millis) {
    // INT64_MAX nanoseconds divided by a million gives 9,223,372,036,854 ms. Larger counts return
    // nanoseconds::max(), and smaller ones convert exactly.
    constexpr std::uint64_t kMaxMillis =
        static_cast<std::uint64_t>(std::chrono::nanoseconds::max().count()) / 1'000'000;
    if (millis > kMaxMillis) return std::chrono::nanoseconds::max();
    return std::chrono::milliseconds(static_cast<std::int64_t>(millis));
}

std::string not_a_number(std::string_view variable, std::string_view side) {
    return "Duration value in variable " + std::string(variable) + " is expected to be a number, but got " +
           std::string(side);
}

}  // namespace

std::variant<DurationLimits, FatalError> parse_duration_limits(std::string_view variable, std::string_view value) {
    std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) {
        return FatalError{"Duration variable " + std::string(variable) +
                          " expected to have 2 numbers separated by comma, but got " + std::string(value)};
    }
    std::string_view warn_text = value.substr(0, comma);
    // Only the first comma splits: "500,2000" gives 500 and 2000, while "500,2000,3" leaves
    // "2000,3" as the critical side, which fails as not a number.
    std::string_view critical_text = value.substr(comma + 1);
    auto warn = parse_u64_number(warn_text);
    if (!std::holds_alternative<std::uint64_t>(warn)) return FatalError{not_a_number(variable, warn_text)};
    auto critical = parse_u64_number(critical_text);
    if (!std::holds_alternative<std::uint64_t>(critical)) return FatalError{not_a_number(variable, critical_text)};

    std::uint64_t warn_ms = std::get<std::uint64_t>(warn);
    std::uint64_t critical_ms = std::get<std::uint64_t>(critical);
    // Equal times pass; "2000,500" is rejected.
    if (warn_ms > critical_ms) {
        return FatalError{"Test execution warn time should be less or equal to the critical time"};
    }
    return DurationLimits{from_millis(warn_ms), from_millis(critical_ms)};
}

OrFatal<TimingOptions> read_timing_options(const Environment& env, bool fail_on_critical) {
    TimingOptions timing;
    timing.fail_on_critical = fail_on_critical;
    struct Source {
        std::string_view variable;
        DurationLimits* limits;
    };
    // Pointers into timing let one loop fill each kind's limits in the order unit, integration,
    // doc.
    const Source sources[] = {
        {env_names::kTimeUnit, &timing.unit},
        {env_names::kTimeIntegration, &timing.integration},
        {env_names::kTimeDoctest, &timing.doc},
    };
    for (const Source& source : sources) {
        std::optional<std::string> value = env.text(source.variable);
        if (!value) continue;
        auto parsed = parse_duration_limits(source.variable, *value);
        // The first malformed variable ends the loop, so later variables are not read.
        if (auto* fatal = std::get_if<FatalError>(&parsed)) return std::move(*fatal);
        *source.limits = std::get<DurationLimits>(parsed);
    }
    return timing;
}

}  // namespace runner::cli
