// Names of the environment variables the runner reads.
#pragma once

#include <string_view>

namespace runner::env_names {

// The runner's own variables share one prefix. Each value is read through Environment::text, so an
// unset or non-UTF-8 value counts as absent.
inline constexpr std::string_view kNoCapture = "TESTRUN_NOCAPTURE";
inline constexpr std::string_view kShuffle = "TESTRUN_SHUFFLE";
inline constexpr std::string_view kShuffleSeed = "TESTRUN_SHUFFLE_SEED";
inline constexpr std::string_view kTestThreads = "TESTRUN_TEST_THREADS";
inline constexpr std::string_view kTimeUnit = "TESTRUN_TIME_UNIT";
inline constexpr std::string_view kTimeIntegration = "TESTRUN_TIME_INTEGRATION";
inline constexpr std::string_view kTimeDoctest = "TESTRUN_TIME_DOCTEST";
inline constexpr std::string_view kAllowUnstable = "TESTRUN_ALLOW_UNSTABLE";
inline constexpr std::string_view kMinStack = "TESTRUN_MIN_STACK";
inline constexpr std::string_view kBacktrace = "TESTRUN_BACKTRACE";
// System-wide names, read by terminal_colors when it picks colour sequences.
inline constexpr std::string_view kTerm = "TERM";
inline constexpr std::string_view kMsysCon = "MSYSCON";

}  // namespace runner::env_names
