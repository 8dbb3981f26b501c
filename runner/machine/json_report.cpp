/*
 * Turns listing and run events into JSON lines built with JsonLine and sends each one through
 * write_line, which does one write and then one flush. A listing goes list_start, list_entry for
 * each case, then list_finish. A run goes run_start, then case_start, case_long_running and
 * case_result per case, then run_finish, whose boolean says whether no case failed. result_line
 * chooses the shape of a result line at compile time from the outcome's variant alternative.
 */
#include "runner/machine/json_report.hpp"

#include <type_traits>
#include <variant>

#include "runner/machine/json_line.hpp"

namespace runner {

using machine::JsonLine;

namespace {

// The result line of one finished case: type, name, event, then exec_time,
// stdout and the outcome's last member, each only when it applies.
std::string result_line(const CompletedCase& completed, bool show_output) {
    const TestEntry& entry = completed.entry;
    // The generic lambda is instantiated once per CaseOutcome alternative, and if constexpr keeps
    // only the branch that fits each one.
    return std::visit(
        [&](const auto& outcome) {
            using Kind = std::decay_t<decltype(outcome)>;
            JsonLine line;
            if constexpr (std::is_same_v<Kind, BenchmarkResult>) {
                // No entry of this executable is a benchmark; a measured one
                // would be shown with its figures.
                line.string("type", "bench").string("name", entry.name);
                line.real("median", outcome.median_ns).real("deviation", outcome.deviation_ns);
                // A mb_per_s of 0 means not measured, so the member is left out rather than
                // written as 0.
                if (outcome.mb_per_s != 0) line.number("mb_per_s", outcome.mb_per_s);
                return line.finish();
            } else {
                constexpr bool passed = std::is_same_v<Kind, Passed>;
                // Passed gives "ok" and Ignored gives "ignored"; Failed, FailedWithMessage and
                // TimeLimitExceeded all give "failed".
                const char* event = passed ? "ok" : std::is_same_v<Kind, Ignored> ? "ignored" : "failed";
                line.string("type", "test").string("name", entry.name).string("event", event);
                // Without an elapsed time the exec_time member is absent, not 0.
                if (completed.elapsed) line.seconds("exec_time", *completed.elapsed);
                // Output of a passed case appears only with show_output, while other cases show
                // any non-empty output. For example, a passed case with show_output false and
                // captured "x" gets no stdout member.
                if (!completed.captured.empty() && (show_output || !passed)) {
                    line.string("stdout", completed.captured);
                }
                if constexpr (std::is_same_v<Kind, FailedWithMessage>) {
                    line.string("message", outcome.message);
                } else if constexpr (std::is_same_v<Kind, Ignored>) {
                    // An ignored case without an ignore message ends after event or stdout.
                    if (entry.ignore_message) line.string("message", *entry.ignore_message);
                } else if constexpr (std::is_same_v<Kind, TimeLimitExceeded>) {
                    line.string("reason", "time limit exceeded");
                }
                return line.finish();
            }
        },
        completed.outcome);
}

}  // namespace

IoStatus JsonReport::write_line(const std::string& line) {
    // A failed write is returned at once, with no flush attempted.
    if (IoStatus written = out_.write(line); !written) return written;
    return out_.flush();
}

IoStatus JsonReport::list_start() {
    return write_line(JsonLine().string("type", "suite").string("event", "discovery").finish());
}

IoStatus JsonReport::list_entry(const TestEntry& entry, std::string_view kind_word) {
    // ignore_message is written as an empty string when absent, so every discovered line carries
    // the same members in the same order.
    return write_line(JsonLine()
                          .string("type", kind_word)
                          .string("event", "discovered")
                          .string("name", entry.name)
                          .boolean("ignore", entry.ignore)
                          .string("ignore_message", entry.ignore_message.value_or(""))
                          .string("source_path", entry.source_path)
                          .number("start_line", entry.start_line)
                          .number("start_col", entry.start_col)
                          .number("end_line", entry.end_line)
                          .number("end_col", entry.end_col)
                          .finish());
}

IoStatus JsonReport::list_finish(const ListTally& tally) {
    // total is the sum of tests and benchmarks, for example 3 and 1 give 4; ignored is reported
    // separately and is not subtracted.
    return write_line(JsonLine()
                          .string("type", "suite")
                          .string("event", "completed")
                          .number("tests", tally.tests)
                          .number("benchmarks", tally.benchmarks)
                          .number("total", tally.tests + tally.benchmarks)
                          .number("ignored", tally.ignored)
                          .finish());
}

IoStatus JsonReport::run_start(std::uint64_t count, std::optional<std::uint64_t> seed) {
    JsonLine line;
    line.string("type", "suite").string("event", "started").number("test_count", count);
    // shuffle_seed appears only when a seed was given.
    if (seed) line.number("shuffle_seed", *seed);
    return write_line(line.finish());
}

IoStatus JsonReport::case_start(const TestEntry& entry) {
    return write_line(JsonLine().string("type", "test").string("event", "started").string("name", entry.name).finish());
}

IoStatus JsonReport::case_long_running(const TestEntry& entry) {
    return write_line(JsonLine().string("type", "test").string("event", "timeout").string("name", entry.name).finish());
}

IoStatus JsonReport::case_result(const CompletedCase& completed, const RunTally& tally) {
    return write_line(result_line(completed, tally.show_output));
}

platform::Result<bool> JsonReport::run_finish(const RunTally& tally) {
    // Only failed decides the suite event: 0 failed with some ignored still reports "ok".
    const bool ok = tally.failed == 0;
    const std::string line = JsonLine()
                                 .string("type", "suite")
                                 .string("event", ok ? "ok" : "failed")
                                 .number("passed", tally.passed)
                                 .number("failed", tally.failed)
                                 .number("ignored", tally.ignored)
                                 .number("measured", tally.measured)
                                 .number("filtered_out", tally.filtered_out)
                                 .seconds("exec_time", tally.elapsed)
                                 .finish();
    // A failed last write becomes the Result's error, so the caller gets either the error or the
    // verdict.
    if (IoStatus written = write_line(line); !written) return std::move(written).error();
    return ok;
}

}  // namespace runner
