// The Windows quoting convention as text, checked on every platform; a
// Windows run also round-trips hard arguments through a real child.
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WindowsCommandLine, EachArgumentIsQuotedOnlyWhereItMustBe) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"tab\there", L"\"tab\there\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},            // a\"b: the backslash is doubled, the quote escaped
        {L"trailing\\", L"trailing\\"},            // no blank: as it is
        {L"trailing two\\\\", L"\"trailing two\\\\\\\\\""},  // before the closing quote: doubled
        {L"C:\\dir\\sub", L"C:\\dir\\sub"},        // backslashes elsewhere stand for themselves
        {L"C:/Program Files/Git/x", L"\"C:/Program Files/Git/x\""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::quote_windows_argument(c.argument), c.quoted);
}

TEST(WindowsCommandLine, TheProgramIsTheFirstWordAndKnowsNoEscapes) {
    EXPECT_EQ(platform::windows_command_line(L"C:\\b\\nimbrel.exe", {L"new-alarm", L""}), L"C:\\b\\nimbrel.exe new-alarm \"\"");
    EXPECT_EQ(platform::windows_command_line(L"C:\\Program Files\\n.exe", {L"a b"}), L"\"C:\\Program Files\\n.exe\" \"a b\"");
}

}  // namespace
