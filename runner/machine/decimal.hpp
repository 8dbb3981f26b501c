// Real numbers and durations as the machine-readable reports write them.
#pragma once

#include <chrono>
#include <string>

namespace runner::machine {

// The shortest decimal that reads back as the same double, never with an
// exponent: no trailing zeros after the point, no point for a whole number
// (0 -> "0", 1e-9 -> "0.000000001", 1e9 -> "1000000000"). The value must be
// finite.
void append_plain_decimal(std::string& out, double value);

// The seconds form of a duration: whole seconds plus nanoseconds divided by
// 1,000,000,000, as a double in the plain decimal form. A negative duration
// (which no clock of ours produces) counts as zero.
void append_seconds(std::string& out, std::chrono::nanoseconds duration);

std::string seconds_text(std::chrono::nanoseconds duration);

}  // namespace runner::machine
