// JunitReport: the "junit" format, one JUnit XML document per run.
//
// run_start writes the XML declaration; case_result only stores a copy of
// the result; run_finish writes the rest of the document as one line and a
// line feed, with a single write, and empties the store. A run stopped by an
// I/O error thus leaves the declaration alone. Listings never use this
// format: its listing operations fail with "not yet implemented!".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/console/report_formatter.hpp"

namespace runner {

class JunitReport final : public ReportFormatter {
public:
    // out is borrowed and must outlive the report.
    explicit JunitReport(ReportStream& out) : out_(out) {}

    IoStatus list_start() override;
    IoStatus list_entry(const TestEntry& entry, std::string_view kind_word) override;
    IoStatus list_finish(const ListTally& tally) override;

    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t> seed) override;
    IoStatus case_start(const TestEntry& entry) override;
    IoStatus case_long_running(const TestEntry& entry) override;
    IoStatus case_result(const CompletedCase& completed, const RunTally& tally) override;
    platform::Result<bool> run_finish(const RunTally& tally) override;

    // One stored result, in the order case_result was called.
    struct StoredResult {
        TestEntry entry;
        CaseOutcome outcome;
        std::chrono::nanoseconds elapsed;  // 0 when the case has none
        std::string captured;
    };

private:
    // The document from "<testsuites>" to the closing line feed.
    std::string document_body(const RunTally& tally) const;

    ReportStream& out_;
    std::vector<StoredResult> results_;
};

}  // namespace runner
