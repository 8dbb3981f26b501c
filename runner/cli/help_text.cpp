/*
 * Builds the help screen from the option table: help_text writes the usage line, one block per
 * option not marked hidden, then a fixed explanatory tail. Each block is laid out by option_block.
 * It pads the names to a fixed column and places the description rows from reflow_description,
 * which wraps each description line with reflow_line.
 */
#include "runner/cli/help_text.hpp"

namespace runner::cli {

namespace {

// Width of the names part of a block. Descriptions start at this column, and names that reach it
// push the description onto the next line.
constexpr std::size_t kDescriptionColumn = 24;
constexpr std::size_t kRowWidth = 54;

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// Only a line break separates the lines of a description; every white-space
// character separates words.
bool is_blank(char c) { return kWhiteSpace.find(c) != std::string_view::npos && c != '\n'; }

// Returns an empty view when the text is only white space, so a blank description produces no
// rows.
std::string_view trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// Greedy wrap: words are appended while the row, with one joining blank, stays within kRowWidth.
// Example: a 50-character row and a 4-character word give 55, so the row is pushed and the word
// starts the next row. A word too long for an empty row is appended anyway, and a line with no
// words adds no row.
void reflow_line(std::string_view line, std::vector<std::string>& rows) {
    std::string row;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && is_blank(line[at])) ++at;
        std::size_t end = at;
        while (end < line.size() && !is_blank(line[end])) ++end;
        if (end == at) break;
        std::string_view word = line.substr(at, end - at);
        at = end;
        std::size_t joined = row.size() + (row.empty() ? 0 : 1) + word.size();
        if (!row.empty() && joined > kRowWidth) {
            rows.push_back(std::move(row));
            row.clear();
        }
        if (!row.empty()) row += ' ';
        row += word;
    }
    if (!row.empty()) rows.push_back(std::move(row));
}

constexpr std::string_view kTail =
    "\n"
    "\n"
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "--no-capture, or TESTRUN_NOCAPTURE set to anything but \"0\", overrides this.\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    `TestFn` body - A test case: a `runner::TestEntry` in the registry whose\n"
    "        body is a function that takes no arguments.\n"
    "    `BenchFn` body - A benchmark: its body takes one argument, the benchmark\n"
    "        handle `runner::Bencher&`.\n"
    "    `should_panic = ShouldPanic::yes()` - The case passes only if its code\n"
    "        fails. `ShouldPanic::with_expected(\"text\")` also requires the\n"
    "        failure message to contain \"text\".\n"
    "    `ignore = true` - The case is left out of normal runs; an optional\n"
    "        `ignore_message` says why. --ignored or --include-ignored runs it.\n";

}  // namespace

std::vector<std::string> reflow_description(std::string_view description) {
    std::vector<std::string> rows;
    // Trimming first keeps leading or trailing line breaks from producing empty lines; inner empty
    // lines reach reflow_line and add nothing.
    std::string_view rest = trim(description);
    while (!rest.empty()) {
        std::size_t line_end = rest.find('\n');
        reflow_line(rest.substr(0, line_end), rows);
        if (line_end == std::string_view::npos) break;
        rest.remove_prefix(line_end + 1);
    }
    return rows;
}

std::string option_block(const OptionSpec& entry) {
    std::string block = "    ";
    if (!entry.short_name.empty()) {
        block += '-';
        block += entry.short_name;
        // "-h, " is four characters and "-Z " is three; with no short name, four blanks keep the
        // long names aligned under those that have one.
        block += entry.long_name.empty() ? " " : ", ";
    } else {
        block += "    ";
    }
    if (!entry.long_name.empty()) {
        block += "--";
        block += entry.long_name;
        block += ' ';
    }
    if (entry.takes_value) block += entry.arg_name;

    const std::string indent(kDescriptionColumn, ' ');
    // Example: "    -h, --help " is 15 characters and is padded to 24, while "
    // --test-threads n_threads" is 32, so its description starts on a new line at the indent.
    if (block.size() < kDescriptionColumn) {
        block.resize(kDescriptionColumn, ' ');
    } else {
        block += '\n';
        block += indent;
    }
    bool first = true;
    for (const std::string& row : reflow_description(entry.description)) {
        if (!first) {
            block += '\n';
            block += indent;
        }
        block += row;
        first = false;
    }
    block += '\n';
    return block;
}

std::string help_text(std::string_view program_name) {
    std::string text = "Usage: ";
    text += program_name;
    text += " [OPTIONS] [FILTERS...]\n\nOptions:\n";
    for (const OptionSpec& entry : option_table()) {
        if (!entry.hidden) text += option_block(entry);
    }
    text += kTail;
    return text;
}

}  // namespace runner::cli
