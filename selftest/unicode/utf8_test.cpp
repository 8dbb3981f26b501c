// UTF-8 checks and replacement, against byte tables written by hand.
#include "unicode/utf8.hpp"

#include <gtest/gtest.h>

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Test, EachMaximalInvalidSubpartBecomesOneReplacement) {
    struct Case {
        std::string bytes;
        std::string lossy;
    };
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},  // ü € 😀
        // The example of the Unicode standard (chapter 3, "U+FFFD Substitution of Maximal Subparts").
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"},
        {"\xC0\xAF", kFffd + kFffd},                            // overlong
        {"\xE0\x80\xAF", kFffd + kFffd + kFffd},                // overlong, three bytes
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},                // a surrogate is no UTF-8
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},    // past U+10FFFF
        {"\xFF", kFffd},
        {"end\xE2\x82", "end" + kFffd},                         // cut short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::decode_lossy(c.bytes), c.lossy) << c.bytes;
        EXPECT_EQ(unicode::is_valid_utf8(c.bytes), c.bytes == c.lossy) << c.bytes;
    }
}

TEST(Utf8Test, EncodingCodePoints) {
    struct Case {
        char32_t code_point;
        std::string bytes;
    };
    const Case cases[] = {
        {U'A', "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xFFFD, kFffd},      {0xD800, "\xED\xA0\x80"},  // a surrogate: WTF-8 only
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "<";
        unicode::append_utf8(out, c.code_point);
        EXPECT_EQ(out, "<" + c.bytes) << std::hex << static_cast<std::uint32_t>(c.code_point);
    }
}

}  // namespace
