// The example suite: four cases for text_tools, and one that fails on
// purpose to show what a failing check reports (it is ignored unless asked
// for: text_tools_test --ignored).
#include <string>
#include <vector>

#include <testrun/testrun.hpp>

#include "text_tools.hpp"

using text_tools::trim;
using text_tools::words;

TESTRUN_CASE(trim_removes_blanks_at_both_ends) { TESTRUN_CHECK_EQ(trim("  two words "), "two words"); }

TESTRUN_CASE(trim_removes_tabs_and_line_ends) { TESTRUN_CHECK_EQ(trim("\tline\r\n"), "line"); }

TESTRUN_CASE(trim_of_blanks_alone_is_empty) { TESTRUN_CHECK(trim(" \t\n").empty()); }

TESTRUN_CASE(words_are_split_at_runs_of_blanks) {
    TESTRUN_CHECK_EQ(words("  a  bc\td "), (std::vector<std::string>{"a", "bc", "d"}));
}

TESTRUN_CASE(shows_a_failing_check, testrun::ignore("fails on purpose; run with --ignored to see its report")) {
    const std::string padded = "\thello\t";
    TESTRUN_CHECK_EQ(padded, trim(padded));
}
