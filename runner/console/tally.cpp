/*
 * Folds each finished case into a run tally and each listed entry into a list tally. A run case
 * moves one counter by its outcome kind. Every kind except a benchmark also lands in one record
 * list. Its captured output is kept only while keep_outputs is set.
 */
#include "runner/console/tally.hpp"

#include <type_traits>
#include <utility>

namespace runner {

void RunTally::record(CompletedCase completed) {
    // The output is settled before the visit, so a failure note is appended to the kept text, or
    // to an empty string when outputs are not kept.
    CaseRecord record{std::move(completed.entry), keep_outputs ? std::move(completed.captured) : std::string()};
    std::visit(
        [&](auto& outcome) {
            using Kind = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Kind, Passed>) {
                ++passed;
                successes.push_back(std::move(record));
            } else if constexpr (std::is_same_v<Kind, Failed>) {
                ++failed;
                failures.push_back(std::move(record));
            } else if constexpr (std::is_same_v<Kind, FailedWithMessage>) {
                ++failed;
                // The note follows the captured output directly, with no separator added here.
                record.output += "note: " + outcome.message;
                failures.push_back(std::move(record));
            } else if constexpr (std::is_same_v<Kind, Ignored>) {
                ++ignored;
                ignores.push_back(std::move(record));
            } else if constexpr (std::is_same_v<Kind, BenchmarkResult>) {
                // Benchmarks are only counted; no list keeps their records.
                ++measured;
            } else if constexpr (std::is_same_v<Kind, TimeLimitExceeded>) {
                ++failed;
                time_failures.push_back(std::move(record));
            }
        },
        completed.outcome);
}

void ListTally::record(const TestEntry& entry) {
    // Each entry counts as exactly one of benchmark or test; an ignored one is counted again in
    // ignored, on top of that.
    ++(entry.is_benchmark() ? benchmarks : tests);
    if (entry.ignore) ++ignored;
}

}  // namespace runner
