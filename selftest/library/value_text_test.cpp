// How failing checks show values: each printed so that it can be read again.
#include <testrun/testrun.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Meters has its own stream operator, and the test expects value_text to use it, giving "3 m".
struct Meters {
    int value;
};
std::ostream& operator<<(std::ostream& out, const Meters& m) { return out << m.value << " m"; }

// Opaque has no stream operator, and the test expects value_text to print "(no text form)" for it.
struct Opaque {
    int secret;
};

// Red is given the value 2, so the expected "2" shows an enum class printed as its underlying
// number rather than its name.
enum class Colour { Red = 2 };

TEST(ValueText, TextsAreQuotedWithEveryInvisibleOrAmbiguousByteEscaped) {
    struct Row {
        std::string_view text;
        std::string_view shown;
    };
    using namespace std::string_view_literals;
    const Row rows[] = {
        {"hello", R"("hello")"},
        {"\thello\t", R"("\thello\t")"},
        {"two  blanks ", R"("two  blanks ")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"it's", R"("it's")"},
        {"back\\slash", R"("back\\slash")"},
        {"line\nnext\r\n", R"("line\nnext\r\n")"},
        {"nul\0inside"sv, R"("nul\0inside")"},
        {"\x1b[31m\x7f\x01", R"("\u{1b}[31m\u{7f}\u{1}")"},
        {"soft\xC2\xADhyphen\xE2\x80\x8B", R"("soft\u{ad}hyphen\u{200b}")"},  // invisible ones too
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // valid UTF-8 stays as it is
        {"next\xC2\x85line", R"("next\u{85}line")"},                  // a C1 control character
        {"bad \xFF byte", R"("bad \xff byte")"},
        {"cut \xE2\x82", R"("cut \xe2\x82")"},                          // a sequence cut short
        {"\xED\xA0\x80", R"("\xed\xa0\x80")"},                          // a surrogate is not UTF-8
    };
    for (const Row& row : rows) {
        // Each row is checked through both a string_view and a std::string, so both argument types
        // must give the same text. gtest's own printing of the input is added to the failure
        // message.
        EXPECT_EQ(testrun::value_text(row.text), row.shown) << testing::PrintToString(std::string(row.text));
        EXPECT_EQ(testrun::value_text(std::string(row.text)), row.shown);
    }
}

TEST(ValueText, EachKindOfValueReadsAsWritten) {
    const char* null_text = nullptr;
    const int* null_pointer = nullptr;
    EXPECT_EQ(testrun::value_text("literal"), R"("literal")");
    // A null character pointer prints as "nullptr" rather than being read as text, the same as
    // nullptr itself and a null int pointer.
    EXPECT_EQ(testrun::value_text(null_text), "nullptr");
    EXPECT_EQ(testrun::value_text(nullptr), "nullptr");
    EXPECT_EQ(testrun::value_text(null_pointer), "nullptr");
    // A non-null pointer prints as its address in lowercase hex with a 0x prefix.
    EXPECT_EQ(testrun::value_text(reinterpret_cast<const int*>(std::uintptr_t{0x1f0})), "0x1f0");
    EXPECT_EQ(testrun::value_text('a'), "'a'");
    EXPECT_EQ(testrun::value_text('\''), R"('\'')");
    EXPECT_EQ(testrun::value_text('\t'), R"('\t')");
    // A lone byte 0xE9 in a char is not valid UTF-8, so it is escaped as '\xe9'.
    EXPECT_EQ(testrun::value_text(static_cast<char>(0xE9)), R"('\xe9')");
    EXPECT_EQ(testrun::value_text(true), "true");
    EXPECT_EQ(testrun::value_text(false), "false");
    EXPECT_EQ(testrun::value_text(-42), "-42");
    EXPECT_EQ(testrun::value_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(testrun::value_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // A uint8_t prints as the number 200, not as a character as a char would.
    EXPECT_EQ(testrun::value_text(std::uint8_t{200}), "200");
    EXPECT_EQ(testrun::value_text(0.1), "0.1");
    // A float prints in its own shortest form, "0.1", not as the digits of its widened double
    // value.
    EXPECT_EQ(testrun::value_text(0.1f), "0.1");
    EXPECT_EQ(testrun::value_text(-2.5e-300), "-2.5e-300");
    EXPECT_EQ(testrun::value_text(Colour::Red), "2");
    // An empty optional prints as std::nullopt, while a filled one prints only its value, quoted
    // as any string is.
    EXPECT_EQ(testrun::value_text(std::optional<int>{}), "std::nullopt");
    EXPECT_EQ(testrun::value_text(std::optional<std::string>{"x y"}), R"("x y")");
    EXPECT_EQ(testrun::value_text(std::vector<std::string>{"a", "\t"}), R"(["a", "\t"])");
    EXPECT_EQ(testrun::value_text(std::vector<int>{}), "[]");
    // A map prints as a bracketed list of parenthesised key-value pairs.
    EXPECT_EQ(testrun::value_text(std::map<std::string, int>{{"k", 1}}), R"([("k", 1)])");
    EXPECT_EQ(testrun::value_text(Meters{3}), "3 m");
    EXPECT_EQ(testrun::value_text(std::filesystem::path("a b")), R"("a b")");
    EXPECT_EQ(testrun::value_text(Opaque{1}), "(no text form)");
}

}  // namespace
