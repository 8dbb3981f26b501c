// ReportFormatter: the one interface of every report format.
//
// Only the runner's main thread calls it, in the order of a listing
// (list_start, list_entry per entry, list_finish) or of a run (run_start,
// then case_start / case_long_running / case_result per case, run_finish).
// Every operation returns success or an I/O error; the caller stops at the
// first error. Arguments are borrowed for the call only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/result.hpp"
#include "runner/console/report_stream.hpp"
#include "runner/console/tally.hpp"
#include "runner/entry.hpp"
#include "runner/outcome.hpp"

namespace runner {

class ReportFormatter {
public:
    virtual ~ReportFormatter() = default;

    virtual IoStatus list_start() = 0;
    // kind_word is "test" or "benchmark".
    virtual IoStatus list_entry(const TestEntry& entry, std::string_view kind_word) = 0;
    virtual IoStatus list_finish(const ListTally& tally) = 0;

    // count: cases to run; seed: present when the order was shuffled.
    virtual IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t> seed) = 0;
    virtual IoStatus case_start(const TestEntry& entry) = 0;
    virtual IoStatus case_long_running(const TestEntry& entry) = 0;
    // tally is the state before this result is counted.
    virtual IoStatus case_result(const CompletedCase& completed, const RunTally& tally) = 0;
    // True when the run succeeded (no failures).
    virtual platform::Result<bool> run_finish(const RunTally& tally) = 0;
};

}  // namespace runner
