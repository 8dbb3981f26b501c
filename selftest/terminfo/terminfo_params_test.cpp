// The parameter language against outputs worked out by hand.
#include "terminfo/params.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using terminfo::CapabilityParam;
using Params = std::vector<CapabilityParam>;

// capability is the template, params fill %p1 to %p9, and expected is the exact output bytes.
struct Case {
    const char* capability;
    Params params;
    std::string expected;
};

void expect_expansions(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(terminfo::expand_capability(c.capability, c.params), c.expected) << "template: " << c.capability;
    }
}

TEST(TerminfoParams, OutputCodesWithPrintfFlagsWidthAndPrecision) {
    // "%p1%4x" of -1 gives ffffffff: the value prints as unsigned 32 bits, and a width is only a
    // minimum. The colon in "%:-5d" lets a flag starting with - or + follow %. "%p9%d%p1%d%p2%d"
    // with 1 to 9 gives 9, 1, 2.
    expect_expansions({
        {"plain \x1b[m", {}, "plain \x1b[m"},
        {"100%%", {}, "100%"},
        {"\x1b[3%p1%dm", {1}, "\x1b[31m"},
        {"%p1%d", {-42}, "-42"},
        {"%p1%5d|", {42}, "   42|"},
        {"%p1%:-5d|", {42}, "42   |"},
        {"%p1%:+d %p2%:+d", {5, -5}, "+5 -5"},
        {"%p1% d", {5}, " 5"},
        {"%p1%03d", {7}, "007"},
        {"%p1%.3d", {7}, "007"},
        {"%p1%6.3d|", {7}, "   007|"},
        {"%p1%o %p1%#o", {8}, "10 010"},
        {"%p1%x %p1%X %p1%#x", {255}, "ff FF 0xff"},
        {"%p1%4x|", {-1}, "ffffffff|"},
        {"%p1%c%p2%c", {65, 0x7e}, "A~"},
        {"%p1%c", {0}, "\x80"},  // NUL goes out as \200
        {"%p1%s", {std::string("abc")}, "abc"},
        {"[%p1%5s][%p1%:-5s][%p1%.2s]", {std::string("abc")}, "[  abc][abc  ][ab]"},
        {"%p1%l%d", {std::string("hello")}, "5"},
        {"%p9%d%p1%d%p2%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "912"},
        {"%p2%d", {1}, "0"},  // a parameter not given is 0
    });
}

TEST(TerminfoParams, ConstantsArithmeticAndComparisons) {
    // For "%p1%p2%-" with 17 and 5, 5 is popped as the right operand and 17 as the left, giving
    // 12; %m gives 17 mod 5 = 2. %i raises only the first two parameters, so 0, 9, 4 prints as
    // 1;10;4. %~ is bitwise not: ~0 = -1 and ~5 = -6.
    expect_expansions({
        {"%'A'%d %{65}%c %{1234}%d", {}, "65 A 1234"},
        {"%p1%'0'%+%c", {7}, "7"},
        {"%p1%p2%+%d %p1%p2%-%d %p1%p2%*%d %p1%p2%/%d %p1%p2%m%d", {17, 5}, "22 12 85 3 2"},
        {"%p1%p2%-%d", {5, 17}, "-12"},  // the first pushed is the left operand
        {"%{12}%{10}%&%d %{12}%{10}%|%d %{12}%{10}%^%d", {}, "8 14 6"},
        {"%{2}%{3}%<%d%{2}%{3}%>%d%{3}%{3}%=%d%{2}%{3}%=%d", {}, "1010"},
        {"%{1}%{0}%A%d%{1}%{2}%A%d%{0}%{0}%O%d%{0}%{3}%O%d", {}, "0101"},
        {"%{0}%!%d %{5}%!%d %{0}%~%d %{5}%~%d", {}, "1 0 -1 -6"},
        {"%i%p1%d;%p2%d;%p3%d", {0, 9, 4}, "1;10;4"},
        {"\x1b[%i%p1%d;%p2%dH", {4, 19}, "\x1b[5;20H"},
        {"%p1%Pa%p2%Pz%ga%gz%-%d", {9, 4}, "5"},
        {"%p1%PA%gA%gA%*%d", {6}, "36"},
    });
}

TEST(TerminfoParams, ConditionalsWithElseChainsAndNesting) {
    // Each "%e condition %t" acts as an else-if, so only the first true test's branch is printed.
    const char* chain = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;!";
    const char* nested = "%?%p1%t[%?%p2%tboth%eonly%;]%e%?%p2%tsecond%eneither%;%;";
    // In the first setaf, 12 is not below 8 but is below 16, so it prints 9 and then 12 - 8 = 4,
    // giving 94. In the last, 0x123456 / 65536 = 18, (0x123456 / 256) & 255 = 52 and 0x123456 &
    // 255 = 86.
    expect_expansions({
        {"%?%p1%tyes%eno%;", {1}, "yes"},
        {"%?%p1%tyes%eno%;", {0}, "no"},
        {"a%?%p1%tyes%;b", {0}, "ab"},
        {chain, {1}, "one!"},
        {chain, {2}, "two!"},
        {chain, {3}, "three!"},
        {chain, {7}, "other!"},
        {nested, {1, 1}, "[both]"},
        {nested, {1, 0}, "[only]"},
        {nested, {0, 1}, "second"},
        {nested, {0, 0}, "neither"},
        // A branch holding a '%' character constant, taken and skipped.
        {"%?%p1%t%'%'%c%e-%;", {1}, "%"},
        {"%?%p1%tT%'%'%c%eE%;", {0}, "E"},
        // Real setaf templates.
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {3}, "\x1b[33m"},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {12}, "\x1b[94m"},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {200}, "\x1b[38;5;200m"},
        {"\x1b[%?%p1%{8}%<%t%p1%{30}%+%e%p1%'R'%+%;%dm", {9}, "\x1b[91m"},
        {"\x1e" "A%p1%?%p1%{8}%<%t%{2}%&%?%p1%{1}%&%t%{4}%|%;%?%p1%{4}%&%t%{1}%|%;%;%'0'%+%c", {1}, "\x1e" "A4"},
        {"\x1b" "4%?%p1%t %p1%' '%+%c%e!'%;@", {0}, "\x1b" "4!'@"},
        {"\x1b[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m",
         {0x123456},
         "\x1b[38;2;18;52;86m"},
    });
}

TEST(TerminfoParams, BadTemplatesGiveOutputNotFailures) {
    // In the INT_MIN case, 0 - 1 = -1, and -1 - 2147483647 wraps to -2147483648; dividing that by
    // -1 yields -2147483648 again.
    expect_expansions({
        {"%d|%c|%s|%+%d|%l%d", {}, "0|\x80||0|0"},             // pops from an empty stack
        {"%p1%{0}%/%d %p1%{0}%m%d", {7}, "0 0"},                  // division by zero
        {"%{2147483647}%{1}%+%d", {}, "-2147483648"},             // wraps at 32 bits
        {"%{0}%{1}%-%{2147483647}%-%{0}%{1}%-%/%d", {}, "-2147483648"},  // INT_MIN / -1
        {"%p1%d", {std::string("text")}, "0"},                    // text where a number is wanted
        {"%p1%s", {5}, ""},                                       // a number where text is wanted
        {"a%zb%5qc%p0d%Pe", {}, "abcd"},                          // unknown codes print nothing
        {"%?%p1%tunclosed", {0}, ""},
        {"%tx%ey%;z", {}, "yz"},                                  // %t and %e without %?
        {"x%", {}, "x"},
        {"%{12", {}, ""},
    });
    // A huge width is capped, so the output stays at most 1000 bytes but still ends with the
    // digit.
    std::string wide = terminfo::expand_capability("%p1%99999d", Params{7});
    EXPECT_LE(wide.size(), 1000u);
    EXPECT_EQ(wide.back(), '7');
}

TEST(TerminfoParams, StaticVariablesOutliveAnExpansionAndDynamicOnesDoNot) {
    // Upper-case variables live in statics across calls: A reads 0 and is set to 5, then reads 5
    // and is set to 7, then reads 7. Lower-case ones start at 0 in every expansion.
    terminfo::StaticVariables statics;
    EXPECT_EQ(terminfo::expand_capability("%gA%d%p1%PA", Params{5}, statics), "0");
    EXPECT_EQ(terminfo::expand_capability("%gA%d%p1%PA", Params{7}, statics), "5");
    EXPECT_EQ(terminfo::expand_capability("%gA%d", Params{}, statics), "7");
    EXPECT_EQ(terminfo::expand_capability("%ga%d%p1%Pa", Params{5}, statics), "0");
    EXPECT_EQ(terminfo::expand_capability("%ga%d%p1%Pa", Params{7}, statics), "0");
}

TEST(TerminfoParams, PaddingDelaysAreRemoved) {
    // A delay is $< followed by digits, an optional decimal part, and * or /, closed by >. $<> and
    // unclosed forms stay as they are, and in "$$<3>" the first $ remains.
    const std::pair<const char*, const char*> cases[] = {
        {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
        {"$<5*/>a$<1.5>b$<20>", "ab"},
        {"a$<>b$<2c$<x>", "a$<>b$<2c$<x>"},  // not delays
        {"$$<3>", "$"},
    };
    for (const auto& [sequence, expected] : cases) EXPECT_EQ(terminfo::without_padding(sequence), expected) << sequence;
}

}  // namespace
