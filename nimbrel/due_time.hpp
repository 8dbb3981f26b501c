// When an alarm is due: "+N" with m, h or d after now, or an absolute UTC
// time such as 2027-01-31T09:30:00Z.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace nimbrel {

using TimePoint = std::chrono::sys_seconds;

// The due time, or why the text is not one.
std::variant<TimePoint, std::string> parse_due_time(std::string_view text, TimePoint now);

// 2027-01-31T09:30:00Z
std::string format_utc(TimePoint time);

}  // namespace nimbrel
