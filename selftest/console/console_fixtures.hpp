// What the console report tests add to the shared report fixtures: console
// settings, listing tallies, benchmark entries and the exact summary line of
// a played run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runner/console/console_settings.hpp"
#include "runner/console/report_stream.hpp"
#include "selftest/common/report_fixtures.hpp"

namespace runner::testing {

using selftest::completed;
using selftest::FailingStream;
using selftest::filtered_run;
using selftest::intake_entry;
using selftest::kMessageFile;
using selftest::kPositional;
using selftest::kStdin;
using selftest::play_run;
using selftest::RunSettings;

inline ConsoleSettings settings(bool use_color, std::size_t name_width = 0, bool multi_thread = false,
                                std::optional<TimingOptions> time_options = std::nullopt) {
    ConsoleSettings result;
    result.use_color = use_color;
    result.name_width = name_width;
    result.multi_thread = multi_thread;
    result.time_options = time_options;
    return result;
}

inline ListTally list_tally(std::uint64_t tests, std::uint64_t benchmarks, std::uint64_t ignored = 0) {
    ListTally tally;
    tally.tests = tests;
    tally.benchmarks = benchmarks;
    tally.ignored = ignored;
    return tally;
}

inline BodyResult bench_body(Bencher&) { return std::nullopt; }

inline TestEntry bench_entry(std::string_view name) {
    TestEntry entry = intake_entry(name);
    entry.body = &bench_body;
    return entry;
}

// The summary line of a played run, whose time is fixed at 0.52 s.
inline std::string summary(std::string_view word, int passed, int failed, int ignored = 0, int filtered = 0) {
    return "\ntest result: " + std::string(word) + ". " + std::to_string(passed) + " passed; " +
           std::to_string(failed) + " failed; " + std::to_string(ignored) + " ignored; 0 measured; " +
           std::to_string(filtered) + " filtered out; finished in 0.52s\n\n";
}

// Whether a played run reported success.
inline bool run_succeeded(ReportFormatter& report, std::vector<CompletedCase> cases, const RunSettings& run = {}) {
    platform::Result<bool> finished = play_run(report, std::move(cases), run);
    return finished.ok() && *finished;
}

}  // namespace runner::testing
