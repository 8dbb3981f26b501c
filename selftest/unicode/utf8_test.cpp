// UTF-8 checks and replacement, against byte tables written by hand and
// against the test checkers' own codec.
#include "unicode/utf8.hpp"

#include <gtest/gtest.h>

#include "selftest/machine/utf8_codec.hpp"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Test, EachMaximalInvalidSubpartBecomesOneReplacement) {
    // One row per kind of bad sequence. A maximal subpart is the longest run
    // at a byte where no character starts that begins some well-formed
    // sequence, or else that one byte (Unicode, chapter 3, "U+FFFD
    // Substitution of Maximal Subparts").
    struct Case {
        const char* kind;
        std::string bytes;
        std::string lossy;
    };
    const std::string r = kFffd;
    const Case cases[] = {
        {"ASCII", "plain ascii", "plain ascii"},
        {"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"the edges of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"the edges of the surrogates", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},
        {"the standard's own example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + r + r + r + "b" + r + "c" + r + r + "d"},
        {"a continuation byte with no lead", "a\x80" "b\xBF", "a" + r + "b" + r},
        {"C0 and C1 never lead: an overlong NUL", "\xC0\x80", r + r},
        {"an overlong two-byte form", "\xC1\xBF", r + r},
        {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", r + r + r + r},
        {"a surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF after F4", "\xF4\x90\x80\x80", r + r + r + r},
        {"past U+10FFFF from the lead", "\xF5\x80\x80\x80", r + r + r + r},
        {"bytes that are never UTF-8", "\xF8\xFE\xFF", r + r + r},
        {"cut short at the end", "end\xE2\x82", "end" + r},
        {"cut short by ASCII", "\xC3" "a\xE2\x82" "b\xF0\x9F\x98" "c", r + "a" + r + "b" + r + "c"},
        {"cut short by another character", "\xE2\x82\xE2\x82\xAC\xF0\x9F\xC3\xA9", r + "\xE2\x82\xAC" + r + "\xC3\xA9"},
        {"a valid start of two bytes, then none", "\xE0\xA0\xF4\x8F\xBF", r + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::decode_lossy(c.bytes), c.lossy) << c.kind;
        EXPECT_EQ(unicode::is_valid_utf8(c.bytes), c.bytes == c.lossy) << c.kind;
        // The checkers' codec, which the report tests and fuzz targets take
        // as their oracle, follows the same rule.
        EXPECT_EQ(selftest::lossy_utf8(c.bytes), c.lossy) << c.kind;
    }
}

TEST(Utf8Test, LossyDecodingAgreesWithTheCheckersCodecOnShortRunsOfBoundaryBytes) {
    // Every run of one to four bytes drawn from the values where the rules
    // change: lead bytes of each length, the edges of the continuation
    // ranges, bytes that never occur.
    const std::string boundaries = std::string(1, '\0') +
                                   "\x41\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE1\xEC\xED\xEE\xEF\xF0\xF1"
                                   "\xF3\xF4\xF5\xFF";
    std::size_t disagreements = 0;
    std::string bytes;
    auto check = [&] {
        if (unicode::decode_lossy(bytes) != selftest::lossy_utf8(bytes) && ++disagreements <= 5) {
            ADD_FAILURE() << "disagree on " << testing::PrintToString(bytes);
        }
    };
    for (char a : boundaries) {
        bytes.assign(1, a);
        check();
        for (char b : boundaries) {
            bytes.assign({a, b});
            check();
            for (char c : boundaries) {
                bytes.assign({a, b, c});
                check();
                for (char d : boundaries) {
                    bytes.assign({a, b, c, d});
                    check();
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0u);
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
