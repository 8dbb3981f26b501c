// RunTally and ListTally: the state of one run or one listing.
//
// Owned by the run loop on the runner's main thread; formatters read it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "runner/console/log_file.hpp"
#include "runner/entry.hpp"
#include "runner/outcome.hpp"

namespace runner {

// A case in one of the tally's lists, with its captured output.
struct CaseRecord {
    TestEntry entry;
    std::string output;
};

// A list of cases in arrival order. A deque: it grows without moving what
// it holds, so a long run never needs twice its size while it grows.
using CaseRecords = std::deque<CaseRecord>;

struct RunTally {
    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    CaseRecords successes;
    CaseRecords failures;
    CaseRecords time_failures;
    CaseRecords ignores;
    std::chrono::nanoseconds elapsed{0};
    bool show_output = false;
    // Whether the lists keep each case's captured output: the console
    // formats show it in their closing sections, while the machine formats
    // have written it with the case's result, and need it no more.
    bool keep_outputs = true;
    std::optional<LogFile> log_file;

    // The tally update that follows each case_result.
    void record(CompletedCase completed);
};

struct ListTally {
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
    std::optional<LogFile> log_file;

    // Counts one listed entry, as selected.
    void record(const TestEntry& entry);
};

}  // namespace runner
