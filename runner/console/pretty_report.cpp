/*
 * Implements the pretty format over a Terminal. A listing writes one "name: kind" line per entry
 * and then a count line. A run writes the header, one line per case, the closing sections and the
 * summary. With one thread, case_start writes the name and case_result finishes the line; with
 * several threads, case_result writes the whole line, so lines from cases that run at the same
 * time do not interleave. run_finish returns whether no case failed.
 */
#include "runner/console/pretty_report.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "runner/console/number_text.hpp"
#include "runner/console/report_text.hpp"
#include "runner/console/summary.hpp"

namespace runner {

IoStatus PrettyReport::list_entry(const TestEntry& entry, std::string_view kind_word) {
    return out_.write_plain(list_entry_text(entry, kind_word));
}

IoStatus PrettyReport::list_finish(const ListTally& tally) {
    std::string text;
    // The blank line before the counts appears only when something was listed, so an empty listing
    // prints just "0 tests, 0 benchmarks".
    if (tally.tests != 0 || tally.benchmarks != 0) text += '\n';
    text += count_phrase(tally.tests, "test") + ", " + count_phrase(tally.benchmarks, "benchmark") + "\n";
    return out_.write_plain(text);
}

IoStatus PrettyReport::run_start(std::uint64_t count, std::optional<std::uint64_t> seed) {
    return out_.write_plain(run_header_text(count, seed));
}

IoStatus PrettyReport::case_start(const TestEntry& entry) {
    // With one thread the name shows while the case runs; with several, the
    // whole line is written when the case ends.
    if (settings_.multi_thread) return {};
    // The name is padded to name_width only for a benchmark, so that benchmark results line up.
    return out_.write_plain(case_name_text(entry, settings_.name_width));
}

IoStatus PrettyReport::case_long_running(const TestEntry& entry) {
    return out_.write_plain(long_running_text(entry));
}

IoStatus PrettyReport::case_result(const CompletedCase& completed, const RunTally&) {
    // Here case_start wrote nothing, so the name goes first, in the same call as the result.
    if (settings_.multi_thread) {
        if (IoStatus status = out_.write_plain(case_name_text(completed.entry, settings_.name_width)); !status)
            return status;
    }
    if (IoStatus status = write_result_word(completed); !status) return status;
    if (IoStatus status = write_time(completed); !status) return status;
    return out_.write_plain("\n");
}

IoStatus PrettyReport::write_result_word(const CompletedCase& completed) {
    const bool color = settings_.use_color;
    return std::visit(
        [&](const auto& outcome) -> IoStatus {
            using Kind = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Kind, Passed>) {
                return out_.write_colored("ok", Color::Green, color);
            } else if constexpr (std::is_same_v<Kind, Failed> || std::is_same_v<Kind, FailedWithMessage>) {
                return out_.write_colored("FAILED", Color::Red, color);
            } else if constexpr (std::is_same_v<Kind, Ignored>) {
                const auto& message = completed.entry.ignore_message;
                if (!message) return out_.write_colored("ignored", Color::Yellow, color);
                return out_.write_colored("ignored, " + std::string(*message), Color::Yellow, color);
            } else if constexpr (std::is_same_v<Kind, BenchmarkResult>) {
                const std::string rest = ": " + benchmark_text(outcome);
                // Only the word "bench" is coloured; the numbers after it are plain.
                return out_.write_pieces({{"bench", Color::Cyan}, {rest, {}}}, color);
            } else {
                static_assert(std::is_same_v<Kind, TimeLimitExceeded>);
                return out_.write_colored("FAILED (time limit exceeded)", Color::Red, color);
            }
        },
        completed.outcome);
}

IoStatus PrettyReport::write_time(const CompletedCase& completed) {
    // No time is shown unless time options were set by --report-time or --ensure-time and the
    // case's elapsed time was measured.
    if (!settings_.time_options || !completed.elapsed) return {};
    const std::string text = " <" + seconds_text(*completed.elapsed, 3) + "s>";
    const DurationLimits limits = settings_.time_options->limits_for(completed.entry.test_kind);
    // Critical is tested first, so a time at or above both limits is red. With warn 1s and
    // critical 2s, 1.5s is yellow, 2s is red and 0.9s is plain.
    if (*completed.elapsed >= limits.critical) return out_.write_colored(text, Color::Red, settings_.use_color);
    if (*completed.elapsed >= limits.warn) return out_.write_colored(text, Color::Yellow, settings_.use_color);
    return out_.write_plain(text);
}

platform::Result<bool> PrettyReport::run_finish(const RunTally& tally) {
    const auto write_piece = [this](std::string_view piece) { return out_.write_plain(piece); };
    // Passing cases get a section only with show_output.
    if (tally.show_output) {
        if (IoStatus status = put_section("successes", tally.successes, write_piece); !status)
            return std::move(status).error();
    }
    // The failure sections appear only when some case failed. Time-limit failures get their own
    // section after the plain failures.
    if (tally.failed != 0) {
        if (!tally.failures.empty()) {
            if (IoStatus status = put_section("failures", tally.failures, write_piece); !status)
                return std::move(status).error();
        }
        if (!tally.time_failures.empty()) {
            IoStatus status = put_section("failures (time limit exceeded)", tally.time_failures, write_piece);
            if (!status) return std::move(status).error();
        }
    }
    // The summary is always written. An I/O error is returned as the error of the Result instead
    // of the success flag.
    if (IoStatus status = write_summary(out_, tally, settings_.use_color); !status) return std::move(status).error();
    return tally.failed == 0;
}

}  // namespace runner
