// Small entries, outcomes and streams for driving the console reports the
// way the run loop does.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/console/console_settings.hpp"
#include "runner/console/report_formatter.hpp"
#include "runner/console/report_stream.hpp"
#include "runner/console/tally.hpp"

namespace runner::testing {

inline TestEntry intake_entry(std::string_view name) {
    TestEntry entry;
    entry.name = name;
    entry.source_path = "tests\\new_alarm_intake.cpp";
    entry.test_kind = TestKind::Integration;
    return entry;
}

// The suite's three cases, in name order.
inline const TestEntry kMessageFile = intake_entry("message_file_body_accepted");
inline const TestEntry kPositional = intake_entry("positional_mangled_body_rejected");
inline const TestEntry kStdin = intake_entry("stdin_body_accepted");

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

inline CompletedCase completed(const TestEntry& entry, CaseOutcome outcome, std::string captured = "",
                               std::optional<std::chrono::nanoseconds> elapsed = std::nullopt) {
    return CompletedCase{0, entry, std::move(outcome), elapsed, std::move(captured)};
}

// Drives a whole run in the run loop's order: run_start, then per case
// case_start, case_result and the tally update, then run_finish. The elapsed
// time of the run is fixed, so the summary line is exact.
struct RunResult {
    bool success = false;
    RunTally tally;
};

inline RunResult drive_run(ReportFormatter& report, std::vector<CompletedCase> cases, std::uint64_t filtered_out = 0,
                           bool show_output = false, std::optional<std::uint64_t> seed = std::nullopt) {
    RunResult result;
    RunTally& tally = result.tally;
    tally.filtered_out = filtered_out;
    tally.show_output = show_output;
    tally.total = cases.size();
    if (!report.run_start(tally.total, seed)) return result;
    for (CompletedCase& done : cases) {
        if (!report.case_start(done.entry)) return result;
        if (!report.case_result(done, tally)) return result;
        tally.record(std::move(done));
    }
    tally.elapsed = std::chrono::milliseconds(520);
    platform::Result<bool> finish = report.run_finish(tally);
    result.success = finish.ok() && *finish;
    return result;
}

// The summary line of drive_run with its fixed time.
inline std::string summary(std::string_view word, int passed, int failed, int ignored = 0, int filtered = 0) {
    return "\ntest result: " + std::string(word) + ". " + std::to_string(passed) + " passed; " +
           std::to_string(failed) + " failed; " + std::to_string(ignored) + " ignored; 0 measured; " +
           std::to_string(filtered) + " filtered out; finished in 0.52s\n\n";
}

// A stream whose write number fail_at (from 1) fails, and every one after
// it; counts the writes that were tried.
class FailingStream final : public ReportStream {
public:
    explicit FailingStream(std::size_t fail_at) : fail_at_(fail_at) {}
    IoStatus write(std::string_view bytes) override {
        if (++writes_ >= fail_at_) return platform::Error::from_code(std::make_error_code(std::errc::no_space_on_device));
        text_.append(bytes);
        return {};
    }
    IoStatus flush() override { return {}; }
    std::size_t writes() const { return writes_; }
    const std::string& text() const { return text_; }

private:
    std::size_t fail_at_;
    std::size_t writes_ = 0;
    std::string text_;
};

}  // namespace runner::testing
