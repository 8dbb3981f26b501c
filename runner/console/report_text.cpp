#include "runner/console/report_text.hpp"

#include <algorithm>

#include "runner/console/number_text.hpp"
#include "unicode/utf8.hpp"

namespace runner {

namespace {

// The mode word only shows for a case that will run.
std::string_view mode_word(const TestEntry& entry) {
    if (entry.ignore) return {};
    if (entry.should_panic.any()) return "should panic";
    if (entry.compile_fail) return "compile fail";
    if (entry.compile_only) return "compile";
    return {};
}

}  // namespace

std::size_t benchmark_name_width(Registry registry) {
    std::size_t width = 0;
    for (const TestEntry* entry : registry) {
        if (entry->is_benchmark()) width = std::max(width, entry->name.size());
    }
    return width;
}

std::string case_name_text(const TestEntry& entry, std::size_t name_width) {
    std::string text = "test ";
    text += entry.name;
    if (entry.is_benchmark() && entry.name.size() < name_width) text.append(name_width - entry.name.size(), ' ');
    if (std::string_view mode = mode_word(entry); !mode.empty()) {
        text += " - ";
        text += mode;
    }
    text += " ... ";
    return text;
}

std::string run_header_text(std::uint64_t count, std::optional<std::uint64_t> seed) {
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
    if (n != 1) text += 's';
    return text;
}

std::string section_text(std::string_view heading, const CaseRecords& records) {
    std::string title = "\n";
    title += heading;
    title += ":\n";

    std::vector<std::string_view> names;
    names.reserve(records.size());
    std::string outputs;
    for (const CaseRecord& record : records) {
        names.push_back(record.entry.name);
        if (record.output.empty()) continue;
        outputs += "---- ";
        outputs += record.entry.name;
        outputs += " stdout ----\n";
        outputs += unicode::decode_lossy(record.output);
        outputs += '\n';
    }

    std::string text = title;
    if (!outputs.empty()) {
        text += '\n';
        text += outputs;
    }
    text += title;
    std::sort(names.begin(), names.end());
    for (std::string_view name : names) {
        text += "    ";
        text += name;
        text += '\n';
    }
    return text;
}

std::string summary_counts_text(const RunTally& tally) {
    std::string text = ". " + std::to_string(tally.passed) + " passed; ";
    text += std::to_string(tally.failed) + " failed; ";
    text += std::to_string(tally.ignored) + " ignored; ";
    text += std::to_string(tally.measured) + " measured; ";
    text += std::to_string(tally.filtered_out) + " filtered out";
    text += "; finished in " + seconds_text(tally.elapsed, 2) + "s\n\n";
    return text;
}

}  // namespace runner
