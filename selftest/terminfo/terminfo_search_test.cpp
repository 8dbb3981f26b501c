// Where entries are looked for, and which one is found, in hand-made
// database directories.
#include "terminfo/search.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "platform/terminfo_dirs.hpp"
#include "selftest/terminfo/entry_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace terminfo_testing {
namespace {

namespace fs = std::filesystem;
using Variables = std::map<std::string, std::string, std::less<>>;

// The lookup answers only for names in the map, so a variable left out is unset, while one mapped
// to "" reaches the search as an empty value. That lets the cases below check how the search
// itself treats empty variables.
terminfo::TerminfoSearch search_with(Variables variables, std::vector<fs::path> standard_dirs, char separator = ':') {
    return terminfo::TerminfoSearch{[variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
                                        auto found = variables.find(name);
                                        if (found == variables.end()) return std::nullopt;
                                        return found->second;
                                    },
                                    std::move(standard_dirs), separator};
}

fs::path p(std::string_view text) { return platform::path_from_utf8(text); }

// The standard directories are /s1 and /s2. In the TERMINFO_DIRS "/s2:/d1" case, /s2 comes first
// from the list, and the standard directories appended at the end add only /s1, giving /s2, /d1,
// /s1.
TEST(TerminfoSearch, DirectoriesInOrderEachOnce) {
    const std::vector<fs::path> standard = {p("/s1"), p("/s2")};
    struct Case {
        Variables variables;
        std::vector<fs::path> expected;
    };
    const Case cases[] = {
        {{}, {p("/s1"), p("/s2")}},
        {{{"TERMINFO", "/t"}, {"HOME", "/h"}, {"USERPROFILE", "/u"}, {"TERMINFO_DIRS", "/d1:/d2"}},
         {p("/t"), p("/h/.terminfo"), p("/d1"), p("/d2"), p("/s1"), p("/s2")}},
        // An empty element is the standard directories, in its place.
        {{{"TERMINFO_DIRS", "/d1::/d2"}}, {p("/d1"), p("/s1"), p("/s2"), p("/d2")}},
        {{{"TERMINFO_DIRS", ""}}, {p("/s1"), p("/s2")}},
        {{{"TERMINFO_DIRS", "/s2:/d1"}}, {p("/s2"), p("/d1"), p("/s1")}},
        // USERPROFILE stands in for a missing or empty HOME; empty variables count as unset.
        {{{"USERPROFILE", "/u"}}, {p("/u/.terminfo"), p("/s1"), p("/s2")}},
        {{{"HOME", ""}, {"USERPROFILE", "/u"}, {"TERMINFO", ""}}, {p("/u/.terminfo"), p("/s1"), p("/s2")}},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> dirs = terminfo::terminfo_search_dirs(search_with(c.variables, standard));
        // The map is sorted, so the message names the alphabetically first variable, for example
        // HOME in the second case. It is empty for the case with no variables.
        EXPECT_EQ(dirs, c.expected) << (c.variables.empty() ? "" : c.variables.begin()->first);
    }

    // With ':' as the separator, "C:/a" would split into "C" and "/a", so the separator is
    // switched to ';' before the search is asked. The empty element stands for the standard
    // directories, and there are none here.
    terminfo::TerminfoSearch windows_like = search_with({{"TERMINFO_DIRS", "C:/a;;D:/b"}}, {});
    windows_like.list_separator = ';';
    EXPECT_EQ(terminfo::terminfo_search_dirs(windows_like), (std::vector<fs::path>{p("C:/a"), p("D:/b")}));
}

// Each test builds its database directories under a fresh temporary root. The standard directory
// is always root/standard.
class TerminfoFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Result<intake::TempDirHandle> dir = intake::make_temp_dir();
        ASSERT_TRUE(dir) << dir.error().describe();
        // The handle is kept for the whole test so the directory exists while the entries are
        // read.
        temp_.emplace(std::move(dir).value());
    }

    fs::path root() const { return temp_->path(); }

    // Writes bytes as <root>/<dir>/<subdir>/<name>.
    void put(std::string_view dir, std::string_view subdir, std::string_view name, const std::string& bytes) {
        fs::path folder = root() / p(dir) / p(subdir);
        // A failed ASSERT here leaves only this helper, not the test.
        ASSERT_TRUE(platform::create_directories(folder));
        ASSERT_TRUE(platform::write_file(folder / p(name), bytes));
    }

    // An entry whose setaf says which directory it came from.
    static std::string marked(std::string_view mark) { return entry_bytes(colour_entry(std::string(mark) + "%p1%d", "")); }

    // The mark of the entry found for a name, or "none". Real directories
    // are listed with the platform's separator (Windows paths hold ':').
    std::string found(std::string_view name, const Variables& variables) const {
        // The entry's setaf is the mark followed by "%p1%d". Expanding it for colour 1 therefore
        // gives the mark plus "1": the entry under "terminfo" yields "terminfo1".
        std::optional<terminfo::TerminalColors> colors = terminfo::lookup_terminal_colors(
            name, search_with(variables, {root() / p("standard")}, platform::path_list_separator()));
        return colors ? colors->foreground[1] : "none";
    }

    // Values in the variables are UTF-8 text, not paths, so the directory is converted back to
    // text.
    std::string under_root(std::string_view dir) const { return platform::utf8_of(root() / p(dir)); }

    std::optional<intake::TempDirHandle> temp_;
};

TEST_F(TerminfoFilesTest, TheFirstDirectoryHoldingTheEntryWins) {
    // Every candidate directory holds its own vt-mark under subdirectory "v", so the mark shows
    // which one the search chose.
    for (std::string_view dir : {"terminfo", "home/.terminfo", "profile/.terminfo", "list1", "list2", "standard"}) {
        put(dir, "v", "vt-mark", marked(dir));
    }
    Variables all = {{"TERMINFO", under_root("terminfo")},
                     {"HOME", under_root("home")},
                     {"USERPROFILE", under_root("profile")},
                     {"TERMINFO_DIRS", under_root("list1") + platform::path_list_separator() + under_root("list2")}};
    EXPECT_EQ(found("vt-mark", all), "terminfo1");
    all.erase("TERMINFO");
    // With TERMINFO gone, HOME's .terminfo is next, ahead of USERPROFILE and the list.
    EXPECT_EQ(found("vt-mark", all), "home/.terminfo1");
    all.erase("HOME");
    EXPECT_EQ(found("vt-mark", all), "profile/.terminfo1");
    all.erase("USERPROFILE");
    // list1 is found before list2 because the list is searched in order.
    EXPECT_EQ(found("vt-mark", all), "list11");
    // The leading separator makes an empty first element, which puts the standard directories
    // ahead of list1.
    all["TERMINFO_DIRS"] = platform::path_list_separator() + under_root("list1");
    EXPECT_EQ(found("vt-mark", all), "standard1");
    EXPECT_EQ(found("vt-mark", {}), "standard1");
    EXPECT_EQ(found("vt-other", {}), "none");
}

TEST_F(TerminfoFilesTest, BothLayoutsAndDamagedEntriesPassedOver) {
    // One layout names the subdirectory after the first character, the other after its byte in
    // hex.
    put("hex", "76", "vt-hex", marked("hex"));  // 'v' is 0x76
    // Only "4a" exists for 'J', so finding it shows that lower-case hex digits are used.
    put("hex", "4a", "Jhex", marked("upper"));  // lower-case digits for 'J'
    EXPECT_EQ(found("vt-hex", {{"TERMINFO", under_root("hex")}}), "hex1");
    EXPECT_EQ(found("Jhex", {{"TERMINFO", under_root("hex")}}), "upper1");

    std::string good = marked("standard");
    put("standard", "v", "vt-x", good);
    Variables first = {{"TERMINFO", under_root("first")}};
    const std::string not_entries[] = {
        good.substr(0, good.size() - 1),
        "not an entry at all",
        good + std::string(terminfo::kMaxTerminfoFileSize, 'x'),
    };
    // put overwrites the same file each time. The cases are one byte short, not an entry, and past
    // kMaxTerminfoFileSize. Each must be skipped in favour of the standard entry.
    for (const std::string& bytes : not_entries) {
        put("first", "v", "vt-x", bytes);
        EXPECT_EQ(found("vt-x", first), "standard1") << bytes.size();
    }
    // A directory where the file would be is not an entry either.
    ASSERT_TRUE(platform::remove_tree(root() / p("first")));
    ASSERT_TRUE(platform::create_directories(root() / p("first/v/vt-x")));
    EXPECT_EQ(found("vt-x", first), "standard1");
}

TEST_F(TerminfoFilesTest, NamesThatCannotNameAnEntryFile) {
    put("standard", "x", "xterm-mark", marked("standard"));
    // standard/x/x exists, so a name joined onto the directory without checks could climb back out
    // through "..".
    ASSERT_TRUE(platform::create_directories(root() / p("standard/x/x")));
    EXPECT_EQ(found("xterm-mark", {}), "standard1");
    // This one would reach standard/x/xterm-mark through standard/x/x/..
    EXPECT_EQ(found("x/../xterm-mark", {}), "none");
    // The NUL name is built with an explicit length so the NUL stays in the string. 129 characters
    // is one past the longest name accepted below.
    const std::string bad_names[] = {"",        "..",          ".",           "x\\..\\xterm-mark",
                                     "C:xterm", "xterm mark",  "xterm\x01",   std::string("xterm\0", 6),
                                     "x\xc3\xa9", std::string(129, 'x')};
    for (const std::string& name : bad_names) EXPECT_FALSE(terminfo::is_terminal_name(name)) << name;
    EXPECT_TRUE(terminfo::is_terminal_name(std::string(128, 'x')));
    // Letters, digits and '+', '.' and '_' are all accepted.
    EXPECT_TRUE(terminfo::is_terminal_name("xterm+256color.v2_x"));
}

}  // namespace
}  // namespace terminfo_testing
