// WTF-8 and UTF-16 both ways, against byte tables written by hand. The
// same templates serve wchar_t on Windows.
#include "unicode/wtf8.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Wtf8Test, EveryUtf16StringGoesThereAndBackUnchanged) {
    struct Case {
        std::u16string utf16;
        std::string wtf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"C:\\Users\\J\u00FCrgen", "C:\\Users\\J\xC3\xBCrgen"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},                       // a pair: one four-byte sequence
        {u"tmp\xD800", "tmp\xED\xA0\x80"},                          // lone high surrogate at the end
        {std::u16string(1, char16_t(0xDC00)) + u"x", "\xED\xB0\x80x"},  // lone low surrogate
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},  // the wrong order: no pair
        {std::u16string{char16_t(0xD800), u'a', char16_t(0xDFFF)}, "\xED\xA0\x80" "a\xED\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::wtf8_from_utf16(c.utf16), c.wtf8) << c.wtf8;
        EXPECT_EQ(unicode::utf16_from_wtf8<char16_t>(c.wtf8), c.utf16) << c.wtf8;
    }
    // Text with a lone surrogate is no valid Unicode to those who ask.
    EXPECT_FALSE(unicode::is_valid_utf8("tmp\xED\xA0\x80"));
}

TEST(Wtf8Test, BytesThatAreNotWtf8BecomeOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string bytes;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98", u"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(unicode::utf16_from_wtf8<char16_t>(c.bytes), c.utf16) << c.bytes;
}

}  // namespace
