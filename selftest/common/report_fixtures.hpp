// What the runner's own tests drive reports and selection with: the suite's
// three entries at the positions its registry gives them, finished cases,
// streams that record or refuse writes, and a run played through a formatter
// in the run loop's calling order.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/path_text.hpp"
#include "runner/console/report_formatter.hpp"
#include "runner/console/tally.hpp"

namespace selftest {

inline constexpr std::string_view kSuiteSourcePath = "tests\\new_alarm_intake.cpp";

// An Integration entry of the suite's source file whose name stands at
// line:column there.
inline runner::TestEntry intake_entry(std::string_view name, std::uint64_t line = 1, std::uint64_t column = 1) {
    runner::TestEntry entry;
    entry.name = name;
    entry.source_path = kSuiteSourcePath;
    entry.start_line = line;
    entry.start_col = column;
    entry.end_line = line;
    entry.end_col = column + name.size();
    entry.test_kind = runner::TestKind::Integration;
    return entry;
}

struct NamePosition {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// Where "void <name>(" defines a case function in the suite's source: the
// line, and the column of the name's first character, both from 1. The
// registry records exactly these, so they are read from the source itself
// rather than written down here. 0:0 when the source holds no such line.
inline NamePosition case_function_position(std::string_view name) {
    std::ifstream source(platform::path_from_utf8(INTAKE_SOURCE_DIR) / "tests" / "new_alarm_intake.cpp");
    const std::string definition = "void " + std::string(name) + "(";
    std::uint64_t number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (std::size_t at = line.find(definition); at != std::string::npos) return {number, at + 6};
    }
    return {};
}

inline runner::TestEntry suite_entry(std::string_view name) {
    const NamePosition at = case_function_position(name);
    return intake_entry(name, at.line, at.column);
}

// The suite's three entries.
inline const runner::TestEntry kMessageFile = suite_entry("message_file_body_accepted");
inline const runner::TestEntry kPositional = suite_entry("positional_mangled_body_rejected");
inline const runner::TestEntry kStdin = suite_entry("stdin_body_accepted");

// The same, in registry order (ascending byte order of the names).
inline std::vector<runner::TestEntry> suite_entries() { return {kMessageFile, kPositional, kStdin}; }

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

// A stream whose write number fail_at (from 1) fails with a broken pipe, and
// every write after it. Counts the writes tried; keeps what it accepted.
class FailingStream final : public runner::ReportStream {
public:
    explicit FailingStream(std::size_t fail_at) : fail_at_(fail_at) {}
    runner::IoStatus write(std::string_view bytes) override {
        if (++writes_ >= fail_at_) return platform::Error::from_code(std::make_error_code(std::errc::broken_pipe));
        text_.append(bytes);
        return {};
    }
    runner::IoStatus flush() override { return {}; }
    std::size_t writes() const { return writes_; }
    const std::string& text() const { return text_; }

private:
    std::size_t fail_at_;
    std::size_t writes_ = 0;
    std::string text_;
};

struct RunSettings {
    bool show_output = false;
    std::optional<std::uint64_t> seed;
    std::uint64_t filtered_out = 0;
};

inline RunSettings filtered_run(std::uint64_t filtered_out, bool show_output = false) {
    RunSettings settings;
    settings.filtered_out = filtered_out;
    settings.show_output = show_output;
    return settings;
}

// The elapsed time of every played run, so that summaries are exact.
inline constexpr std::chrono::milliseconds kPlayedRunTime{520};

// Plays a run with one thread: run_start, then case_start and case_result
// per case with the tally updated after each result, then run_finish.
// Returns run_finish's answer; stops at the first error like the run loop.
inline platform::Result<bool> play_run(runner::ReportFormatter& report, std::vector<runner::CompletedCase> cases,
                                       const RunSettings& settings = {}) {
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
    tally.elapsed = kPlayedRunTime;
    return report.run_finish(tally);
}

}  // namespace selftest
