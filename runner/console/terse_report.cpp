/*
 * Writes the terse console format as the run loop calls it. Each passed or ignored case gets one
 * coloured character, and each failure or benchmark gets a line of its own. A " shown/total"
 * marker closes each line of characters. column_ counts characters on the current line,
 * results_shown_ counts results written, and total_ is set by run_start, so run_start must precede
 * any case_result for the markers to read right. run_finish writes the closing sections and the
 * summary, and yields whether no case failed.
 */
#include "runner/console/terse_report.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "runner/console/number_text.hpp"
#include "runner/console/report_text.hpp"
#include "runner/console/summary.hpp"

namespace runner {

namespace {

// Whether the case name text shows for this entry at all: only a padded
// benchmark name does in this format.
bool is_padded(const TestEntry& entry, std::size_t name_width) { return entry.is_benchmark() && name_width > 0; }

}  // namespace

IoStatus TerseReport::list_entry(const TestEntry& entry, std::string_view kind_word) {
    return out_.write_plain(list_entry_text(entry, kind_word));
}

IoStatus TerseReport::run_start(std::uint64_t count, std::optional<std::uint64_t> seed) {
    total_ = count;
    return out_.write_plain(run_header_text(count, seed));
}

IoStatus TerseReport::case_start(const TestEntry& entry) {
    // With several threads, results need not follow start order, so write_benchmark writes the
    // name with the result instead. Unpadded names and plain tests show no name here.
    if (settings_.multi_thread || !is_padded(entry, settings_.name_width)) return {};
    return out_.write_plain(case_name_text(entry, settings_.name_width));
}

IoStatus TerseReport::case_long_running(const TestEntry& entry) {
    return out_.write_plain(long_running_text(entry));
}

IoStatus TerseReport::case_result(const CompletedCase& completed, const RunTally&) {
    return std::visit(
        [&](const auto& outcome) -> IoStatus {
            using Kind = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Kind, Passed>) {
                return write_character(".", Color::Green);
            } else if constexpr (std::is_same_v<Kind, Ignored>) {
                return write_character("i", Color::Yellow);
            } else if constexpr (std::is_same_v<Kind, BenchmarkResult>) {
                return write_benchmark(completed.entry, outcome);
            } else {
                // Failed, FailedWithMessage and TimeLimitExceeded all take this branch, so each
                // gets its own FAILED line.
                return write_failure(completed.entry);
            }
        },
        completed.outcome);
}

IoStatus TerseReport::write_character(std::string_view character, Color color) {
    if (IoStatus status = out_.write_colored(character, color, settings_.use_color); !status) return status;
    ++results_shown_;
    ++column_;
    // The marker resets the column, so a full line holds 87 characters.
    if (column_ % 88 == 87) return write_progress();
    return {};
}

IoStatus TerseReport::write_failure(const TestEntry& entry) {
    // A partial row of characters is closed with a marker first, so the failure line starts at
    // column 0.
    if (column_ != 0) {
        if (IoStatus status = write_progress(); !status) return status;
    }
    ++results_shown_;
    const std::string lead = std::string(entry.name) + " --- ";
    return out_.write_pieces({{lead, {}}, {"FAILED", Color::Red}, {"\n", {}}}, settings_.use_color);
}

IoStatus TerseReport::write_benchmark(const TestEntry& entry, const BenchmarkResult& result) {
    // In single-threaded runs, case_start has already written any padded name before the result.
    if (settings_.multi_thread) {
        if (IoStatus status = out_.write_plain(case_name_text(entry, settings_.name_width)); !status) return status;
    }
    const std::string rest = ": " + benchmark_text(result) + "\n";
    return out_.write_pieces({{"bench", Color::Cyan}, {rest, {}}}, settings_.use_color);
}

IoStatus TerseReport::write_progress() {
    column_ = 0;
    return out_.write_plain(" " + std::to_string(results_shown_) + "/" + std::to_string(total_) + "\n");
}

platform::Result<bool> TerseReport::run_finish(const RunTally& tally) {
    const auto write_piece = [this](std::string_view piece) { return out_.write_plain(piece); };
    // The successes section comes first, and only when output is to be shown.
    if (tally.show_output) {
        if (IoStatus status = put_section("successes", tally.successes, write_piece); !status)
            return std::move(status).error();
    }
    // Time-limit failures were named by their failure lines during the run.
    if (tally.failed != 0) {
        if (IoStatus status = put_section("failures", tally.failures, write_piece); !status)
            return std::move(status).error();
    }
    // The summary follows the sections; any write error ends the report as the returned error.
    if (IoStatus status = write_summary(out_, tally, settings_.use_color); !status) return std::move(status).error();
    // Only a run of exactly one case, with that case ignored, prints its ignore message after the
    // summary.
    if (total_ == 1 && tally.ignores.size() == 1) {
        const TestEntry& entry = tally.ignores.front().entry;
        if (entry.ignore_message) {
            std::string note = "test: " + std::string(entry.name) + ", ignore_message: ";
            note += *entry.ignore_message;
            note += "\n\n";
            if (IoStatus status = out_.write_plain(note); !status) return std::move(status).error();
        }
    }
    // True only when no case failed, time-limit failures included.
    return tally.failed == 0;
}

}  // namespace runner
