// JsonReport: the "json" format, a stream of events with one JSON object per
// line, for runs and for listings.
//
// Keeps no state between operations: each event is put together whole,
// written with a single write and flushed, so output that cases print
// without capture can fall between two lines but never inside one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runner/console/report_formatter.hpp"

namespace runner {

class JsonReport final : public ReportFormatter {
public:
    // out is borrowed and must outlive the report.
    explicit JsonReport(ReportStream& out) : out_(out) {}

    IoStatus list_start() override;
    IoStatus list_entry(const TestEntry& entry, std::string_view kind_word) override;
    IoStatus list_finish(const ListTally& tally) override;

    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t> seed) override;
    IoStatus case_start(const TestEntry& entry) override;
    IoStatus case_long_running(const TestEntry& entry) override;
    IoStatus case_result(const CompletedCase& completed, const RunTally& tally) override;
    platform::Result<bool> run_finish(const RunTally& tally) override;

private:
    IoStatus write_line(const std::string& line);

    ReportStream& out_;
};

}  // namespace runner
