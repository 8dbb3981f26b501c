/*
 * Writes the --logfile lines. There is one line per completed case: its lower-case result text,
 * its name and, when a time was measured, the elapsed seconds to three decimals. There is one line
 * per listed entry: its kind word and name. Each write builds the whole line first and hands it to
 * the file in a single write.
 */
#include "runner/console/log_file.hpp"

#include <type_traits>
#include <variant>

#include "platform/path_text.hpp"
#include "runner/console/number_text.hpp"

namespace runner {

namespace {

// The result text of the log: lower-case words, the message where there is one.
std::string log_result_text(const CompletedCase& completed) {
    return std::visit(
        [&](const auto& outcome) -> std::string {
            using Kind = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Kind, Passed>) {
                return "ok";
            } else if constexpr (std::is_same_v<Kind, Failed>) {
                return "failed";
            } else if constexpr (std::is_same_v<Kind, FailedWithMessage>) {
                return "failed: " + outcome.message;
            } else if constexpr (std::is_same_v<Kind, Ignored>) {
                // The ignore message is taken from the entry, not from the outcome.
                const auto& message = completed.entry.ignore_message;
                return message ? "ignored: " + std::string(*message) : std::string("ignored");
            } else if constexpr (std::is_same_v<Kind, BenchmarkResult>) {
                return benchmark_text(outcome);
            } else {
                // A new outcome kind fails to compile here until it is given a text.
                static_assert(std::is_same_v<Kind, TimeLimitExceeded>);
                return "failed (time limit exceeded)";
            }
        },
        completed.outcome);
}

}  // namespace

platform::Result<LogFile> LogFile::create(const std::string& path) {
    platform::Result<platform::OutputFile> file = platform::OutputFile::create(platform::path_from_utf8(path));
    // A failure to create the file returns the platform error unchanged.
    if (!file) return std::move(file).error();
    return LogFile(std::move(file).value());
}

IoStatus LogFile::write_result(const CompletedCase& completed) {
    std::string line = log_result_text(completed);
    line += ' ';
    line += completed.entry.name;
    // An elapsed time of 512 ms gives " <0.512s>". With no measured time, the line ends after the
    // name.
    if (completed.elapsed) line += " <" + seconds_text(*completed.elapsed, 3) + "s>";
    line += '\n';
    return file_.write(line);
}

IoStatus LogFile::write_listed(const TestEntry& entry) {
    std::string line(entry.kind_word());
    line += ' ';
    line += entry.name;
    line += '\n';
    return file_.write(line);
}

}  // namespace runner
