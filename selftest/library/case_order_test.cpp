// The registry that TESTRUN_CASE builds, put in order before a run.
#include "runner/registry/case_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every entry gets column 14, so each position in a message ends in ":14".
runner::TestEntry at(std::string_view name, std::string_view file, std::uint64_t line) {
    runner::TestEntry entry;
    entry.name = name;
    entry.source_path = file;
    entry.start_line = line;
    entry.start_col = 14;
    return entry;
}

// Keeps only the names, in the entries' order, so a test can compare the sorted order as plain
// strings.
std::vector<std::string> names_of(const std::vector<runner::TestEntry>& entries) {
    std::vector<std::string> names;
    for (const runner::TestEntry& entry : entries) names.emplace_back(entry.name);
    return names;
}

TEST(SortedByName, CasesComeInByteOrderOfTheirNames) {
    // Byte order puts 'Z' (0x5A) before '_' (0x5F) and both before lowercase, and a name that is a
    // prefix of another, "parse" before "parse_a", comes first.
    auto sorted = runner::sorted_by_name({at("parse_b", "b.cpp", 1), at("Zed", "a.cpp", 9), at("parse", "a.cpp", 3),
                                          at("_first", "b.cpp", 2), at("parse_a", "a.cpp", 1)});
    ASSERT_TRUE(std::holds_alternative<std::vector<runner::TestEntry>>(sorted));
    EXPECT_EQ(names_of(std::get<std::vector<runner::TestEntry>>(sorted)),
              (std::vector<std::string>{"Zed", "_first", "parse", "parse_a", "parse_b"}));
}

TEST(SortedByName, ANameTwiceIsRefusedNamingBothPositionsInSourceOrder) {
    // Registration follows the link order, so the later position may come first.
    auto sorted = runner::sorted_by_name(
        {at("alone", "a.cpp", 1), at("twice", "b.cpp", 4), at("other", "a.cpp", 2), at("twice", "a.cpp", 7)});
    ASSERT_TRUE(std::holds_alternative<runner::DuplicateCase>(sorted));
    // Although b.cpp:4 was registered first, the message names a.cpp:7 first: both positions are
    // given in source order, not the order of registration.
    EXPECT_EQ(runner::duplicate_case_message(std::get<runner::DuplicateCase>(sorted)),
              "two cases are named `twice`: a.cpp:7:14 and b.cpp:4:14");
}

}  // namespace
