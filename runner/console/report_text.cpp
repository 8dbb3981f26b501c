/*
 * Builds the texts that the pretty and terse reports share. Each returns one whole string, except
 * put_section. put_section streams a closing section through Pieces, a buffer that hands text to a
 * callback in pieces of about 64 KiB. Pieces keeps the first error it gets, and after that it
 * drops all further text, so put_section can add blindly and check only finish().
 */
#include "runner/console/report_text.hpp"

#include <algorithm>
#include <functional>

#include "runner/console/number_text.hpp"
#include "unicode/utf8.hpp"

namespace runner {

namespace {

// The mode word only shows for a case that will run.
std::string_view mode_word(const TestEntry& entry) {
    if (entry.ignore) return {};
    // Only one mode word is shown, chosen in this order: should panic, then compile fail, then
    // compile.
    if (entry.should_panic.any()) return "should panic";
    if (entry.compile_fail) return "compile fail";
    if (entry.compile_only) return "compile";
    return {};
}

}  // namespace

std::size_t benchmark_name_width(Registry registry) {
    std::size_t width = 0;
    for (const TestEntry* entry : registry) {
        // Only benchmarks count, so a long test name never widens the column.
        if (entry->is_benchmark()) width = std::max(width, entry->name.size());
    }
    return width;
}

std::string case_name_text(const TestEntry& entry, std::size_t name_width) {
    std::string text = "test ";
    text += entry.name;
    // The padding goes after the name and before the mode word and " ... ". For example, with
    // width 10, the name "b" gets 9 spaces.
    if (entry.is_benchmark() && entry.name.size() < name_width) text.append(name_width - entry.name.size(), ' ');
    if (std::string_view mode = mode_word(entry); !mode.empty()) {
        text += " - ";
        text += mode;
    }
    text += " ... ";
    return text;
}

std::string run_header_text(std::uint64_t count, std::optional<std::uint64_t> seed) {
    // For example, count 1 gives "running 1 test" and count 0 gives "running 0 tests".
    std::string text = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
    if (seed) text += " (shuffle seed: " + std::to_string(*seed) + ")";
    text += '\n';
    return text;
}

std::string long_running_text(const TestEntry& entry) {
    std::string text = "test ";
    text += entry.name;
    text += " has been running for over 60 seconds\n";
    return text;
}

std::string list_entry_text(const TestEntry& entry, std::string_view kind_word) {
    std::string text(entry.name);
    text += ": ";
    text += kind_word;
    text += '\n';
    return text;
}

std::string count_phrase(std::uint64_t n, std::string_view word) {
    std::string text = std::to_string(n);
    text += ' ';
    text += word;
    // Only exactly 1 stays singular: "1 test", "0 tests", "2 benchmarks".
    if (n != 1) text += 's';
    return text;
}

namespace {

// Report text handed on in pieces of about this size: a section holds the
// captured output of its cases, which is never copied into one text.
constexpr std::size_t kPieceSize = 64 * 1024;

class Pieces {
public:
    explicit Pieces(const std::function<IoStatus(std::string_view)>& put) : put_(put) { text_.reserve(kPieceSize); }

    // Appends text; false once a piece could not be handed on.
    bool add(std::string_view text) {
        // Stops as soon as a piece could not be handed on; any text left over is dropped.
        while (status_ && !text.empty()) {
            // The buffer is filled to exactly kPieceSize before it is handed on, so a long text is
            // split across pieces at that size.
            const std::size_t room = kPieceSize - std::min(kPieceSize, text_.size());
            const std::size_t part = std::min(room, text.size());
            text_.append(text.substr(0, part));
            text.remove_prefix(part);
            if (text_.size() >= kPieceSize) hand_on();
        }
        return static_cast<bool>(status_);
    }
    // Appends bytes as lossy UTF-8: each invalid sequence becomes U+FFFD.
    bool add_lossy(std::string_view bytes) {
        std::size_t valid = 0;  // bytes[0, valid) are known to be valid
        std::size_t i = 0;
        while (i < bytes.size() && status_) {
            // ASCII bytes stay in the valid run and need no decoding.
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                ++i;
                continue;
            }
            const unicode::Sequence sequence = unicode::next_sequence(bytes.substr(i));
            // An invalid sequence first flushes the valid bytes before it, then adds the
            // replacement, and the run restarts after the sequence's length.
            if (!sequence.valid) {
                add(bytes.substr(valid, i - valid));
                add("\xEF\xBF\xBD");
                valid = i + sequence.length;
            }
            i += sequence.length;
        }
        // The last valid run is added here, including when there were no invalid bytes at all.
        return add(bytes.substr(valid, i - valid));
    }
    IoStatus finish() {
        // A partial last piece is handed on only when no earlier piece failed; the first error is
        // returned either way.
        if (status_ && !text_.empty()) hand_on();
        return status_;
    }

private:
    void hand_on() {
        status_ = put_(text_);
        text_.clear();
    }

    // Only a reference is kept, so the function passed in must outlive the Pieces object, as it
    // does within one put_section call.
    const std::function<IoStatus(std::string_view)>& put_;
    std::string text_;
    IoStatus status_;
};

}  // namespace

IoStatus put_section(std::string_view heading, const CaseRecords& records,
                     const std::function<IoStatus(std::string_view)>& put) {
    std::string title = "\n";
    title += heading;
    title += ":\n";

    Pieces pieces(put);
    pieces.add(title);
    const bool any_output =
        std::any_of(records.begin(), records.end(), [](const CaseRecord& record) { return !record.output.empty(); });
    // The blank line after the heading appears only when at least one case has output to show.
    if (any_output) pieces.add("\n");
    std::vector<std::string_view> names;
    names.reserve(records.size());
    for (const CaseRecord& record : records) {
        // Every case is named in the closing list, including those whose output block is skipped.
        names.push_back(record.entry.name);
        if (record.output.empty()) continue;
        pieces.add("---- ");
        pieces.add(record.entry.name);
        pieces.add(" stdout ----\n");
        pieces.add_lossy(record.output);
        pieces.add("\n");
    }
    pieces.add(title);
    // The names are sorted by string_view comparison, which is byte order, not arrival order.
    std::sort(names.begin(), names.end());
    for (std::string_view name : names) {
        pieces.add("    ");
        pieces.add(name);
        pieces.add("\n");
    }
    return pieces.finish();
}

std::string summary_counts_text(const RunTally& tally) {
    std::string text = ". " + std::to_string(tally.passed) + " passed; ";
    text += std::to_string(tally.failed) + " failed; ";
    text += std::to_string(tally.ignored) + " ignored; ";
    text += std::to_string(tally.measured) + " measured; ";
    text += std::to_string(tally.filtered_out) + " filtered out";
    // The elapsed time is given in seconds to two decimals, followed by a blank line.
    text += "; finished in " + seconds_text(tally.elapsed, 2) + "s\n\n";
    return text;
}

}  // namespace runner
