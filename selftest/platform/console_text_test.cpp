// The rules for text crossing a console's edge, checked on every platform:
// UTF-8 held back until a character is whole, UTF-16 cut into chunks, and
// typed input read in pieces.
#include "platform/console_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(ConsoleText, AnUnfinishedCharacterWaitsForItsOtherBytesOrEndsAsAReplacement) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> writes;  // bytes written, bytes passed on
        std::string at_end;                                       // what finishing passes on
    };
    const Case cases[] = {
        {"a character a byte at a time", {{"\xE2", ""}, {"\x82", ""}, {"\xAC", "\xE2\x82\xAC"}}, ""},
        {"four bytes in two writes", {{"ok \xF0\x9F", "ok "}, {"\x98\x80!", "\xF0\x9F\x98\x80!"}}, ""},
        {"cut off at the end", {{"ab\xF0\x9F\x98", "ab"}}, kFffd},
        {"a lone lead byte at the end", {{"x\xC3", "x"}}, kFffd},
        {"a surrogate's form (paths that are not valid UTF-16)", {{"\xED\xA0", ""}}, kFffd},
        // Bytes that nothing could finish go on at once, for the decoder to replace.
        {"no lead byte", {{"a\x80\x80", "a\x80\x80"}}, ""},
        {"never a lead byte", {{"\xC0", "\xC0"}, {"\xF5", "\xF5"}}, ""},
        {"overlong", {{"\xE0\x80", "\xE0\x80"}}, ""},
        {"beyond U+10FFFF", {{"\xF4\x90", "\xF4\x90"}}, ""},
        {"an unfinished character cut short by the next write", {{"x\xE2\x82", "x"}, {"y", "\xE2\x82y"}}, ""},
        {"a whole character after an unfinished one", {{"\xE2", ""}, {"\xC3\xA9", "\xE2\xC3\xA9"}}, ""},
        {"nothing", {{"", ""}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Utf8Holdback holdback;
        for (const auto& [written, passed_on] : c.writes) EXPECT_EQ(holdback.take(written), passed_on);
        EXPECT_EQ(holdback.holds_back(), !c.at_end.empty());
        EXPECT_EQ(holdback.finish(), c.at_end);
        EXPECT_FALSE(holdback.holds_back());
        EXPECT_EQ(holdback.finish(), "") << "finishing twice replaces nothing twice";
    }
}

TEST(ConsoleText, ChunksNeverEndBetweenTheHalvesOfASurrogatePair) {
    const std::u16string before_the_limit = std::u16string(16383, u'a') + u"\xD83D\xDE00";
    struct Case {
        std::u16string text;
        std::size_t limit;
        std::size_t length;
    };
    const Case cases[] = {
        {u"abc", 2, 2},
        {u"abc", 5, 3},
        {u"a\xD83D\xDE00" u"b", 2, 1},  // the pair goes into the next chunk whole
        {u"a\xD83D\xDE00" u"b", 3, 3},
        {before_the_limit, 16 * 1024, 16383},
        {u"a\xD83D", 2, 2},         // a lone high surrogate at the end: no partner to wait for
        {u"a\xD83D" u"b", 2, 2},    // nor one followed by anything but its partner
        {u"\xD83D\xDE00", 1, 1},    // a chunk is never empty
        {u"", 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf16_chunk_length(std::u16string_view(c.text), c.limit), c.length)
            << c.text.size() << " units, limit " << c.limit;
    }
}

TEST(ConsoleText, TypedInputEndsAtACtrlZThatStartsALineAndKeepsPairsWhole) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, std::u16string>> reads;  // units read, units passed on
        bool ended;
        std::u16string at_end;
    };
    const Case cases[] = {
        {"lines, then Ctrl+Z on a line of its own",
         {{u"h\u00e9\u20ac\r\n", u"h\u00e9\u20ac\r\n"}, {u"\x1a\r\n", u""}, {u"more\r\n", u""}},
         true,
         u""},
        {"Ctrl+Z first of all", {{u"\x1a\r\n", u""}}, true, u""},
        {"Ctrl+Z after a line end inside one read", {{u"a\r\n\x1a\r\nb", u"a\r\n"}}, true, u""},
        {"Ctrl+Z inside a line is text", {{u"ab\x1a\r\n", u"ab\x1a\r\n"}}, false, u""},
        {"a line cut between two reads", {{u"ab", u"ab"}, {u"\x1a\r\n", u"\x1a\r\n"}}, false, u""},
        {"a pair cut between two reads", {{u"x\xD83D", u"x"}, {u"\xDE00y", u"\xD83D\xDE00y"}}, false, u""},
        {"a high surrogate whose partner never comes", {{u"x\xD83D", u"x"}}, false, u"\xD83D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ConsoleInputText<char16_t> input;
        for (const auto& [read, passed_on] : c.reads) EXPECT_TRUE(input.take(read) == passed_on);
        EXPECT_EQ(input.ended(), c.ended);
        EXPECT_TRUE(input.finish() == c.at_end);
    }
}

}  // namespace
