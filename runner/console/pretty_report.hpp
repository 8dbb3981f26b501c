// The "pretty" console format: one line per case, closing sections and the
// summary line. Also the listing of the "pretty" and "junit" formats.
#pragma once

#include "runner/console/console_settings.hpp"
#include "runner/console/report_formatter.hpp"
#include "runner/console/terminal.hpp"

namespace runner {

class PrettyReport final : public ReportFormatter {
public:
    PrettyReport(Terminal terminal, ConsoleSettings settings)
        : out_(std::move(terminal)), settings_(std::move(settings)) {}

    IoStatus list_start() override { return {}; }
    IoStatus list_entry(const TestEntry& entry, std::string_view kind_word) override;
    IoStatus list_finish(const ListTally& tally) override;

    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t> seed) override;
    IoStatus case_start(const TestEntry& entry) override;
    IoStatus case_long_running(const TestEntry& entry) override;
    IoStatus case_result(const CompletedCase& completed, const RunTally& tally) override;
    platform::Result<bool> run_finish(const RunTally& tally) override;

private:
    IoStatus write_result_word(const CompletedCase& completed);
    IoStatus write_time(const CompletedCase& completed);

    Terminal out_;
    ConsoleSettings settings_;
};

}  // namespace runner
