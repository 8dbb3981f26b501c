// Shared fixtures of the report tests: the suite's three entries, streams
// that record or refuse writes, a driver that plays a run through a
// formatter in the run loop's calling order, and the one place where elapsed
// times are normalised.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "runner/console/report_formatter.hpp"

namespace selftest {

inline constexpr std::string_view kSourcePath = "tests\\new_alarm_intake.cpp";

inline runner::TestEntry intake_entry(std::string_view name, std::uint64_t line) {
    runner::TestEntry entry;
    entry.name = name;
    entry.source_path = kSourcePath;
    entry.start_line = line;
    entry.start_col = 4;
    entry.end_line = line;
    entry.end_col = 4 + name.size();
    entry.test_kind = runner::TestKind::Integration;
    return entry;
}

// The registry's three entries, in name order.
inline std::vector<runner::TestEntry> intake_entries() {
    return {intake_entry("message_file_body_accepted", 67), intake_entry("positional_mangled_body_rejected", 98),
            intake_entry("stdin_body_accepted", 42)};
}

// What a failing check of the positional case leaves in its captured output.
inline constexpr std::string_view kFailureReport =
    "\nthread 'positional_mangled_body_rejected' (4242) panicked at tests\\new_alarm_intake.cpp:117:9:\n"
    "expected non-zero exit; stderr=NEW-ALARM-SCHEDULED\n\n"
    "note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n";

// Takes the outcome's own type and builds the variant in place: moving a
// finished CaseOutcome trips a false maybe-uninitialized warning of g++ 12
// under the sanitizers.
template <class Outcome>
runner::CompletedCase completed(const runner::TestEntry& entry, Outcome outcome, std::string captured = {},
                                std::optional<std::chrono::nanoseconds> elapsed = std::nullopt) {
    return runner::CompletedCase{0, entry, runner::CaseOutcome(std::move(outcome)), elapsed, std::move(captured)};
}

// Keeps every write apart, so tests can see that each piece came whole.
class RecordingStream final : public runner::ReportStream {
public:
    runner::IoStatus write(std::string_view bytes) override {
        writes.emplace_back(bytes);
        return {};
    }
    runner::IoStatus flush() override {
        ++flushes;
        return {};
    }
    std::string text() const {
        std::string all;
        for (const std::string& piece : writes) all += piece;
        return all;
    }

    std::vector<std::string> writes;
    int flushes = 0;
};

// Accepts a number of writes, then fails every write with a broken pipe.
class FailingStream final : public runner::ReportStream {
public:
    explicit FailingStream(int accepted) : accepted_(accepted) {}
    runner::IoStatus write(std::string_view bytes) override {
        if (accepted_ == 0) return platform::Error::from_code(std::make_error_code(std::errc::broken_pipe));
        --accepted_;
        text.append(bytes);
        return {};
    }
    runner::IoStatus flush() override { return {}; }

    std::string text;

private:
    int accepted_;
};

struct RunSettings {
    bool show_output = false;
    std::optional<std::uint64_t> seed;
    std::uint64_t filtered_out = 0;
};

// Plays a run with one thread: run_start, then case_start and case_result
// per case with the tally updated after each result, then run_finish. The
// run's elapsed time comes from the clock, as in a real run. Returns
// run_finish's answer; stops at the first error like the run loop.
inline platform::Result<bool> play_run(runner::ReportFormatter& report, std::vector<runner::CompletedCase> cases,
                                       const RunSettings& settings = {}) {
    const auto start = std::chrono::steady_clock::now();
    runner::RunTally tally;
    tally.show_output = settings.show_output;
    tally.filtered_out = settings.filtered_out;
    tally.total = cases.size();
    if (runner::IoStatus s = report.run_start(tally.total, settings.seed); !s) return std::move(s).error();
    for (runner::CompletedCase& done : cases) {
        if (runner::IoStatus s = report.case_start(done.entry); !s) return std::move(s).error();
        if (runner::IoStatus s = report.case_result(done, tally); !s) return std::move(s).error();
        tally.record(std::move(done));
    }
    tally.elapsed = std::chrono::steady_clock::now() - start;
    return report.run_finish(tally);
}

// The one normalisation of the report tests: the run's own elapsed time on
// the JSON run-finished line becomes "<elapsed>". Case times are fixed by
// the fixtures and stay as written.
inline std::string normalise_run_time(std::string text) {
    constexpr std::string_view kKey = "\"exec_time\": ";
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        const bool finished = text.compare(line, 31, "{ \"type\": \"suite\", \"event\": \"ok") == 0 ||
                              text.compare(line, 35, "{ \"type\": \"suite\", \"event\": \"failed") == 0;
        const std::size_t key = text.rfind(kKey, end);
        if (finished && key != std::string::npos && key > line) {
            const std::size_t value = key + kKey.size();
            const std::size_t stop = text.find(" }", value);
            text.replace(value, stop - value, "<elapsed>");
            end = text.find('\n', value);
            if (end == std::string::npos) end = text.size();
        }
        line = end + 1;
    }
    return text;
}

}  // namespace selftest
