// The "terse" console format: one character per passing or ignored case,
// a line of its own per failure, a progress marker after every 87
// characters. Also the listing of the "terse" format (entry lines only).
#pragma once

#include <cstdint>

#include "runner/console/console_settings.hpp"
#include "runner/console/report_formatter.hpp"
#include "runner/console/terminal.hpp"

namespace runner {

class TerseReport final : public ReportFormatter {
public:
    // settings.time_options is not used: this format never shows times.
    TerseReport(Terminal terminal, ConsoleSettings settings)
        : out_(std::move(terminal)), settings_(std::move(settings)) {}

    IoStatus list_start() override { return {}; }
    IoStatus list_entry(const TestEntry& entry, std::string_view kind_word) override;
    IoStatus list_finish(const ListTally&) override { return {}; }

    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t> seed) override;
    IoStatus case_start(const TestEntry& entry) override;
    IoStatus case_long_running(const TestEntry& entry) override;
    IoStatus case_result(const CompletedCase& completed, const RunTally& tally) override;
    platform::Result<bool> run_finish(const RunTally& tally) override;

private:
    IoStatus write_character(std::string_view character, Color color);
    IoStatus write_failure(const TestEntry& entry);
    IoStatus write_benchmark(const TestEntry& entry, const BenchmarkResult& result);
    // " 87/200\n": ends the line of result characters.
    IoStatus write_progress();

    Terminal out_;
    ConsoleSettings settings_;
    std::uint64_t results_shown_ = 0;
    std::uint64_t column_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace runner
