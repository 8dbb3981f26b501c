// The help text, byte for byte, and the layout rules behind it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runner/cli/help_text.hpp"
#include "runner/env_names.hpp"
#include "selftest/cli/parse_helpers.hpp"

namespace runner {
namespace {

// Reads in binary mode, so line endings reach the comparison unchanged. A file that cannot be
// opened yields an empty string, which the test below rejects before comparing.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The arguments are passed as given, program name included, because the help's first line repeats
// that name. Any other outcome is recorded as a failure and yields an empty text.
std::string help_for(std::vector<std::string> args) {
    ParseOutcome outcome = parse_command_line(args, MapEnvironment{});
    const auto* help = std::get_if<ParseHelpShown>(&outcome);
    if (help == nullptr) {
        ADD_FAILURE() << "expected help, got " << testing::describe(outcome);
        return {};
    }
    return help->help_text;
}

TEST(HelpText, MatchesTheGoldenFile) {
    // The path is joined to INTAKE_SOURCE_DIR by string-literal concatenation, so that macro must
    // expand to a string literal. The program name given here appears in the help's usage line and
    // so takes part in the comparison.
    const std::string golden = read_file(INTAKE_SOURCE_DIR "/selftest/cli/golden/help.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(help_for({"new_alarm_intake.exe", "--help"}), golden);
}

TEST(HelpText, ProgramNameIsShownAsGiven) {
    // The program name is copied into the usage line verbatim, blanks and backslashes included,
    // with no quoting.
    std::string help = help_for({"C:\\dir with blanks\\x.exe", "-h"});
    EXPECT_EQ(help.substr(0, help.find('\n')), "Usage: C:\\dir with blanks\\x.exe [OPTIONS] [FILTERS...]");
}

TEST(HelpText, NamesTheVariablesTheRunnerReads) {
    std::string help = help_for({"x", "-h"});
    // The three time variables as one sentence, with the third wrapped onto a new line indented 24
    // blanks, the description column option_block uses.
    const std::string names = "`" + std::string(env_names::kTimeUnit) + "`, `" +
                              std::string(env_names::kTimeIntegration) + "` and\n" + std::string(24, ' ') + "`" +
                              std::string(env_names::kTimeDoctest) + "` environment variables.";
    std::size_t first = help.find(names);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(help.find(names, first + 1), std::string::npos) << "both time options name the variables";
    EXPECT_NE(help.find(std::string(env_names::kNoCapture) + " set to anything but \"0\""), std::string::npos);
    EXPECT_EQ(help.find("nocapture "), std::string::npos) << "--nocapture stays out of the help";
}

TEST(HelpText, EveryLineFitsAnEightyColumnTerminal) {
    std::istringstream lines(help_for({"x", "-h"}));
    // size() counts bytes, so a line with multibyte characters is held to 80 bytes, not 80
    // characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(HelpText, OptionBlockLayout) {
    using cli::OptionId;
    // Flags with a short form start at column 4, long-only flags at column 8, and descriptions at
    // column 24. When the flag text reaches column 24, the description moves to the next line.
    EXPECT_EQ(cli::option_block(cli::option(OptionId::Help)), "    -h, --help          Display this message\n");
    EXPECT_EQ(cli::option_block(cli::option(OptionId::TestThreads)),
              "        --test-threads n_threads\n"
              "                        Number of threads used for running tests in parallel\n");
    EXPECT_EQ(cli::option_block(cli::option(OptionId::UnstableFlags)),
              "    -Z unstable-options Enable nightly-only flags:\n"
              "                        unstable-options = Allow use of experimental features\n");
    // A long flag reaching column 24 keeps its trailing blank before the break.
    EXPECT_EQ(cli::option_block(cli::option(OptionId::IncludeIgnored)),
              "        --include-ignored \n"
              "                        Run ignored and not ignored tests\n");
}

TEST(HelpText, ReflowRules) {
    using Rows = std::vector<std::string>;
    // Words of 54 and 55 characters sit on either side of the widest row reflow produces.
    const std::string w54(54, 'w');
    const std::string w55(55, 'w');
    // Runs of blanks collapse to one space and the ends are trimmed. Blank lines vanish, and each
    // input line starts a new row. A word longer than a row is kept whole on a row of its own
    // rather than split.
    struct Row {
        std::string description;
        Rows expected;
    } rows[] = {
        {"", {}},
        {" \n\t\n ", {}},
        {"  a   b\tc  ", {"a b c"}},
        {"a\n\n\nb", {"a", "b"}},  // empty lines vanish, each line starts a row
        {std::string(50, 'x') + " abc", {std::string(50, 'x') + " abc"}},  // exactly 54 fits
        {std::string(50, 'x') + " abcd", {std::string(50, 'x'), "abcd"}},  // 55 does not
        {w55, {w55}},
        {"a " + w55 + " b", {"a", w55, "b"}},
        {w54 + "\nx", {w54, "x"}},
        {"\n  first line  \nsecond", {"first line", "second"}},
    };
    for (const Row& row : rows) EXPECT_EQ(cli::reflow_description(row.description), row.expected) << row.description;
}

}  // namespace
}  // namespace runner
