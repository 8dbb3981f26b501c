// What TESTRUN_CHECK_EQ counts as equal, where plain == would mislead.
#include <testrun/testrun.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using testrun::detail::values_equal;

TEST(ValuesEqual, IntegersOfMixedSignednessCompareByValue) {
    // std::size_t{0} - 1 wraps to the largest size_t, which plain == would find equal to -1 once
    // -1 is converted; compared by value they differ.
    EXPECT_FALSE(values_equal(std::size_t{0} - 1, -1));
    EXPECT_FALSE(values_equal(-1, std::uint8_t{255}));
    EXPECT_TRUE(values_equal(std::size_t{3}, 3));
    EXPECT_TRUE(values_equal(std::int64_t{-5}, -5));
}

TEST(ValuesEqual, CStringsCompareByTheirTexts) {
    const std::string owned = "hello";
    char buffer[] = "hello";
    const char* null_text = nullptr;
    // The pointers differ but the characters match, so they are equal.
    EXPECT_TRUE(values_equal(owned.c_str(), "hello"));
    EXPECT_TRUE(values_equal(buffer, owned.c_str()));
    EXPECT_FALSE(values_equal(owned.c_str(), "hell"));
    // A null text is unequal to the empty text but equal to another null.
    EXPECT_FALSE(values_equal(null_text, ""));
    EXPECT_TRUE(values_equal(null_text, null_text));
    EXPECT_TRUE(values_equal(owned, "hello"));
}

}  // namespace
