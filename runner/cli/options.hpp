// RunOptions: the parsed command line, built once and never changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/entry.hpp"

namespace runner {

enum class IgnoredMode { Normal, Include, Only };
enum class ColorMode { Auto, Always, Never };
enum class ReportFormat { Pretty, Terse, Json, Junit };

// A warn and a critical duration; warn is never greater than critical.
struct DurationLimits {
    std::chrono::nanoseconds warn;
    std::chrono::nanoseconds critical;
};

// Time limits per kind of case, present with --report-time or --ensure-time.
struct TimingOptions {
    bool fail_on_critical = false;  // --ensure-time
    DurationLimits unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
    DurationLimits integration{std::chrono::milliseconds(500), std::chrono::seconds(1)};
    DurationLimits doc{std::chrono::milliseconds(500), std::chrono::seconds(1)};

    // The limits of a kind; Unknown cases have fixed limits of 60 s and 120 s.
    DurationLimits limits_for(TestKind kind) const {
        switch (kind) {
            case TestKind::Unit: return unit;
            case TestKind::Integration: return integration;
            case TestKind::Doc: return doc;
            case TestKind::Unknown: break;
        }
        return {std::chrono::seconds(60), std::chrono::seconds(120)};
    }
};

struct RunOptions {
    bool list = false;                                // --list
    std::vector<std::string> filters;                 // free arguments, in order
    bool filter_exact = false;                        // --exact
    std::vector<std::string> skip;                    // each --skip, in order
    IgnoredMode ignored_mode = IgnoredMode::Normal;   // --include-ignored / --ignored
    bool exclude_should_panic = false;                // --exclude-should-panic
    bool run_tests = true;                            // false only for --bench without --test
    bool run_benchmarks = false;                      // --bench
    bool force_run_in_process = false;                // --force-run-in-process (no effect)
    bool fail_fast = false;                           // --fail-fast
    std::optional<std::string> log_file;              // --logfile, verbatim
    bool no_capture = false;                          // --no-capture, --nocapture or the variable
    bool show_output = false;                         // --show-output
    std::optional<std::uint64_t> test_threads;        // --test-threads, never 0
    ColorMode color = ColorMode::Auto;                // --color
    ReportFormat format = ReportFormat::Pretty;       // --format, or --quiet for terse
    std::optional<TimingOptions> time_options;        // --report-time / --ensure-time
    bool shuffle = false;                             // --shuffle or the variable
    std::optional<std::uint64_t> shuffle_seed;        // --shuffle-seed or the variable
};

}  // namespace runner
