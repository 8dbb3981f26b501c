// The pure encoders of the machine-readable reports, as tables of cases.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "runner/machine/decimal.hpp"
#include "runner/machine/json_escape.hpp"
#include "runner/machine/junit_name.hpp"
#include "runner/machine/xml_text.hpp"

namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using runner::TestKind;

// The UTF-8 bytes of U+FFFD, which each encoder below writes in place of a byte or character it
// cannot pass on.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";

struct TextCase {
    std::string_view input;
    std::string_view expected;
};

TEST(JsonEscape, WritesEachByteAsTheTableSays) {
    const TextCase cases[] = {
        {"plain words", "plain words"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"tests\\new_alarm_intake.cpp", "tests\\\\new_alarm_intake.cpp"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"\x00"sv, "\\u0000"},
        {"\x01\x0B\x1F", "\\u0001\\u000b\\u001f"},
        {"\x7F", "\\u007f"},
        {"a/b", "a/b"},
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"\x80", kFffd},
        {"a\xE2\x82", "a\xEF\xBF\xBD"},                     // cut short: one replacement
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
        {"\xFF\n", "\xEF\xBF\xBD\\n"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        // The input goes into the failure message as raw bytes.
        EXPECT_EQ(runner::machine::json_escaped(c.input), c.expected) << "input: " << c.input;
    }
}

// The expected texts have no exponent and no trailing zeros, and whole seconds have no point. The
// largest duration, 9223372036.854775807 s, is expected rounded to 9223372036.854776, while 61 s
// plus 1 ns keeps all nine fraction digits. A negative duration prints as "0".
TEST(Seconds, ShortestDecimalWithoutExponent) {
    const struct {
        std::chrono::nanoseconds duration;
        std::string_view expected;
    } cases[] = {
        {0ns, "0"},
        {1s, "1"},
        {1ms, "0.001"},
        {1ns, "0.000000001"},
        {512ms, "0.512"},
        {1500ms, "1.5"},
        {100s, "100"},
        {1'000'000'000s, "1000000000"},
        {123'456'789ns, "0.123456789"},
        {61s + 1ns, "61.000000001"},
        {std::chrono::nanoseconds::max(), "9223372036.854776"},
        {-5ns, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runner::machine::seconds_text(c.duration), c.expected) << c.duration.count() << " ns";
    }
}

// append_plain_decimal appends to the string it is given, so each case starts from an empty one.
// Exponents are written out in full: 1e21 becomes a 1 and twenty-one zeros, and -2.5e-3 becomes
// -0.0025.
TEST(Seconds, PlainDecimalExpandsEveryExponent) {
    const struct {
        double value;
        std::string_view expected;
    } cases[] = {
        {0.0, "0"},          {1e21, "1000000000000000000000"}, {1.5e-7, "0.00000015"},
        {123.25, "123.25"}, {-2.5e-3, "-0.0025"},             {1.25e22, "12500000000000000000000"},
    };
    for (const auto& c : cases) {
        std::string out;
        runner::machine::append_plain_decimal(out, c.value);
        EXPECT_EQ(out, c.expected);
    }
    // 5e-324 is the smallest positive double; written out it is "0.", then 323 zeros and a 5,
    // which makes 324 fraction digits in all.
    std::string smallest;
    runner::machine::append_plain_decimal(smallest, 5e-324);
    EXPECT_EQ(smallest, "0." + std::string(323, '0') + "5");
}

// A "]]>" in the text ends the section after "]]" and opens a new one before ">", and "<?" is
// split the same way. Each line feed is taken out of the sections and written as the reference
// &#xA; between them, so a text of just "\n" gives an empty section on each side. Tab, DEL and the
// carriage return stay inside. Other control characters, NUL, U+FFFE, U+FFFF and non-UTF-8 bytes
// become the replacement.
TEST(CdataForm, SplitsSectionsAroundMarkupAndLineFeeds) {
    const TextCase cases[] = {
        {"", "<![CDATA[]]>"},
        {"abc", "<![CDATA[abc]]>"},
        {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
        {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"a<?b", "<![CDATA[a<]]><![CDATA[?b]]>"},
        {"a\nb", "<![CDATA[a]]>&#xA;<![CDATA[b]]>"},
        {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
        // The removal acts before wrapping: adjacent references, empty sections at both ends.
        {"\na\n\nb\n", "<![CDATA[]]>&#xA;<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>&#xA;<![CDATA[]]>"},
        {"]]>\n", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
        {"a\r\nb", "<![CDATA[a\r]]>&#xA;<![CDATA[b]]>"},
        {"<![CDATA[\n", "<![CDATA[&#xA;<![CDATA[]]>"},  // removal takes the text's own opener
        {"tab\tdel\x7F", "<![CDATA[tab\tdel\x7F]]>"},
        {"caf\xC3\xA9", "<![CDATA[caf\xC3\xA9]]>"},
        // Characters XML 1.0 cannot carry, and bytes that are not UTF-8, become U+FFFD.
        {"a\x01"
         "b\x0B\x0C\x1F",
         "<![CDATA[a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD]]>"},
        {"\x00"sv, "<![CDATA[\xEF\xBF\xBD]]>"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "<![CDATA[\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD]]>"},
        {"\xFF]]>", "<![CDATA[\xEF\xBF\xBD]]]]><![CDATA[>]]>"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(runner::machine::cdata_form(c.input), c.expected) << "input: " << c.input;
    }
}

// Only &, <, " and the line feed are escaped; >, the apostrophe, tab and carriage return stay as
// they are. A lead byte with no continuation, U+FFFF, NUL and ESC each become one replacement.
TEST(AttributeForm, EscapesMarkupAndLineFeedsOnly) {
    const TextCase cases[] = {
        {"positional_mangled_body_rejected", "positional_mangled_body_rejected"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c>d&quot;e'f"},
        {"one\ntwo", "one&#xA;two"},
        {"tab\there\r", "tab\there\r"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\x00"
         "a\x1B"sv,
         "\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"},
        {"\xC3", kFffd},
        {"\xEF\xBF\xBF", kFffd},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(runner::machine::attribute_form(c.input), c.expected) << "input: " << c.input;
    }
}

// For integration and unknown kinds, the classname is the kind's word and the name is kept whole.
// A unit name with "::" splits into a path and a last part: "intake::parse::empty" gives
// "intake::parse" and "empty". A unit name with no "::" gets the classname "crate". A doc name
// splits at a single dash separator, with the blanks around it trimmed. With no separator, or more
// than one, the classname is "doc" and the name stays whole.
TEST(JunitName, ClassAndNameByKind) {
    const struct {
        std::string_view name;
        TestKind kind;
        std::string_view classname;
        std::string_view short_name;
    } cases[] = {
        {"stdin_body_accepted", TestKind::Integration, "integration", "stdin_body_accepted"},
        {"a::b", TestKind::Integration, "integration", "a::b"},
        {"a::b", TestKind::Unknown, "unknown", "a::b"},
        {"alone", TestKind::Unit, "crate", "alone"},
        {"intake::parse::empty", TestKind::Unit, "intake::parse", "empty"},
        {"a::", TestKind::Unit, "a", ""},
        {":::", TestKind::Unit, "", ":"},
        {"src/lib.rs - intake::parse (line 7)", TestKind::Doc, "src/lib.rs", "intake::parse (line 7)"},
        {"  src/lib.rs\t -   parse  ", TestKind::Doc, "src/lib.rs", "parse"},
        {"no separator", TestKind::Doc, "doc", "no separator"},
        {"a - b - c", TestKind::Doc, "doc", "a - b - c"},
    };
    for (const auto& c : cases) {
        const runner::machine::JunitName got = runner::machine::junit_name(c.name, c.kind);
        // The name is added to each failure message so the failing row can be found.
        EXPECT_EQ(got.classname, c.classname) << c.name;
        EXPECT_EQ(got.name, c.short_name) << c.name;
    }
}

}  // namespace
