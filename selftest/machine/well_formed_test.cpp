// Both reports stay well-formed for any bytes a case prints or an entry
// holds, and read back as the text they promise.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "selftest/machine/report_checks.hpp"
#include "selftest/machine/xmllint.hpp"

namespace {

using namespace std::string_view_literals;

// Each text stresses one path: controls outside the XML Char range, CDATA closers and openers,
// bare line ends, the name separators, ill-formed UTF-8 and noncharacters that are valid UTF-8 but
// not XML Chars. The second entry needs the sv suffix, because a view built from a plain literal
// stops at its first NUL.
constexpr std::string_view kHostile[] = {
    "",
    "\x00\x01\x02\x08\x0B\x0C\x0E\x1F"sv,
    "\x7F del \t tab \r\n crlf \r cr",
    "]]>",
    "]]]>>]]",
    "<?xml version=\"1.0\"?>",
    "<![CDATA[inside]]>",
    "\n\n\na\n\nb\n",
    "]]\n>",
    "<\n?",
    "&amp; & < > \" '",
    "a::b::c - d - e",
    "\xFF\xFE bytes",
    "\xC0\x80 overlong",
    "\xE2\x82 cut",
    "\xED\xA0\x80 surrogate",
    "\xEF\xBF\xBE\xEF\xBF\xBF nonchars",
    "\xF4\x90\x80\x80 beyond",
    "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
};

TEST(WellFormed, JsonLinesForHostileTexts) {
    for (std::string_view bytes : kHostile) {
        const std::string text(bytes);
        // The same bytes fill all four slots, so the name, both messages and the captured output
        // of every case carry them at once.
        const selftest::HostileTexts texts{text, text, text, text};
        EXPECT_EQ(selftest::json_violation(texts), "") << "input: " << text;
    }
}

TEST(WellFormed, JunitDocumentsForHostileTexts) {
    for (std::string_view bytes : kHostile) {
        const std::string text(bytes);
        const selftest::HostileTexts texts{text, text, text, text};
        std::string document;
        // The document is filled in before any check runs, so the schema check below also sees
        // output that failed the well-formedness check.
        EXPECT_EQ(selftest::junit_violation(texts, &document), "") << "input: " << text;
        selftest::expect_schema_valid(document);
    }
}

TEST(WellFormed, CheckersRejectBrokenOutput) {
    // The checkers above must be able to fail.
    EXPECT_FALSE(selftest::parse_json_line("{ \"a\": \"\x01\" }\n"));
    // Each rejected line differs from the accepted one further down in one respect: a raw control
    // character, an invalid byte, no line end, a leading zero or a repeated key.
    EXPECT_FALSE(selftest::parse_json_line("{ \"a\": \"\xFF\" }\n"));
    EXPECT_FALSE(selftest::parse_json_line("{ \"a\": 1 }"));
    EXPECT_FALSE(selftest::parse_json_line("{ \"a\": 01 }\n"));
    EXPECT_FALSE(selftest::parse_json_line("{ \"a\": 1, \"a\": 2 }\n"));
    EXPECT_TRUE(selftest::parse_json_line("{ \"a\": [1.5e3, true, null, \"\\u00e9\"] }\n"));
    constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The rejected documents hold a CDATA closer in plain text, a raw control, a '<' in an
    // attribute, an unknown entity, a reference to a non-Char and a mismatched end tag.
    EXPECT_FALSE(selftest::parse_xml(std::string(kDecl) + "<a><![CDATA[x]]>]]></a>"));
    EXPECT_FALSE(selftest::parse_xml(std::string(kDecl) + "<a>\x01</a>"));
    EXPECT_FALSE(selftest::parse_xml(std::string(kDecl) + "<a b=\"<\"/>"));
    EXPECT_FALSE(selftest::parse_xml(std::string(kDecl) + "<a b=\"&x;\"/>"));
    EXPECT_FALSE(selftest::parse_xml(std::string(kDecl) + "<a>&#x1;</a>"));
    EXPECT_FALSE(selftest::parse_xml(std::string(kDecl) + "<a></b>"));
    EXPECT_TRUE(selftest::parse_xml(std::string(kDecl) + "<a b=\"&quot;&#xA;\"><![CDATA[<?]]>&lt;<c/></a>\n"));
}

}  // namespace
