// examples/text_tools_test.cpp, case for case, on GoogleTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_tools.hpp"

using text_tools::trim;
using text_tools::words;

TEST(TextTools, trim_removes_blanks_at_both_ends) { EXPECT_EQ(trim("  two words "), "two words"); }

TEST(TextTools, trim_removes_tabs_and_line_ends) { EXPECT_EQ(trim("\tline\r\n"), "line"); }

TEST(TextTools, trim_of_blanks_alone_is_empty) { EXPECT_TRUE(trim(" \t\n").empty()); }

TEST(TextTools, words_are_split_at_runs_of_blanks) {
    EXPECT_EQ(words("  a  bc\td "), (std::vector<std::string>{"a", "bc", "d"}));
}

// The DISABLED_ prefix makes GoogleTest skip this test unless it is asked to run disabled ones.
// Since trim strips both tabs, the check fails whenever the test does run.
TEST(TextTools, DISABLED_shows_a_failing_check) {
    const std::string padded = "\thello\t";
    EXPECT_EQ(padded, trim(padded));
}
