// Texts shared by the pretty and terse console reports, built whole so that
// each is written as one piece; a closing section, which holds captured
// output, comes in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/console/report_stream.hpp"
#include "runner/console/tally.hpp"
#include "runner/entry.hpp"

namespace runner {

// The length of the longest benchmark name among the registered cases
// (0 without benchmarks): the name width of a run that measures benchmarks.
std::size_t benchmark_name_width(Registry registry);

// "test name - should panic ... ". The name is padded with spaces to
// name_width only for a benchmark; pass 0 when the run measures none.
std::string case_name_text(const TestEntry& entry, std::size_t name_width);

// "\nrunning 3 tests (shuffle seed: 7)\n"
std::string run_header_text(std::uint64_t count, std::optional<std::uint64_t> seed);

// "test name has been running for over 60 seconds\n"
std::string long_running_text(const TestEntry& entry);

// "name: test\n"
std::string list_entry_text(const TestEntry& entry, std::string_view kind_word);

// "1 test", "0 benchmarks".
std::string count_phrase(std::uint64_t n, std::string_view word);

// A closing section: heading, output blocks in arrival order, heading again
// and the names in byte order. Captured output is shown as lossy UTF-8.
// The section is handed to put in pieces, in order (the captured output is
// never copied whole); the first error put returns stops it.
IoStatus put_section(std::string_view heading, const CaseRecords& records,
                     const std::function<IoStatus(std::string_view)>& put);

// ". 3 passed; 0 failed; ... filtered out; finished in 0.01s\n\n": the
// summary line after its result word.
std::string summary_counts_text(const RunTally& tally);

}  // namespace runner
