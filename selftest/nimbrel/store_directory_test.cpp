// Where nimbrel keeps its alarms, by the variables that are set.
#include <gtest/gtest.h>

#include <map>

#include "nimbrel/alarm_store.hpp"
#include "platform/path_text.hpp"

namespace {

// The rows give the order of choice: a non-empty SPT_HOME is the store itself, otherwise a
// non-empty HOME and then USERPROFILE get ".spt" joined under them. A variable set to "" counts as
// unset, and with nothing usable there is no store.
TEST(StoreDirectoryTest, SptHomeThenHomeThenUserProfile) {
    struct Case {
        std::map<std::string, std::string, std::less<>> env;
        std::optional<std::string> store;  // UTF-8
    };
    const Case cases[] = {
        {{{"SPT_HOME", "s"}, {"HOME", "h"}, {"USERPROFILE", "u"}}, "s"},
        {{{"SPT_HOME", ""}, {"HOME", "h"}, {"USERPROFILE", "u"}}, "h/.spt"},
        {{{"HOME", "h"}, {"USERPROFILE", "u"}}, "h/.spt"},
        {{{"USERPROFILE", "C:\\Users\\J\xc3\xbcrgen"}}, "C:\\Users\\J\xc3\xbcrgen/.spt"},
        {{{"HOME", ""}, {"USERPROFILE", "u"}}, "u/.spt"},
        {{{"SPT_HOME", ""}, {"HOME", ""}, {"USERPROFILE", ""}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names missing from the row's map answer nullopt, so a missing variable and one set to ""
        // stay apart.
        auto env = [&](std::string_view name) -> std::optional<std::string> {
            auto found = c.env.find(name);
            return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        std::optional<std::filesystem::path> store = nimbrel::store_directory(env);
        std::optional<std::filesystem::path> expected;
        if (c.store) {
            std::string text = *c.store;
            // The expected path is rebuilt through path_from_utf8 and the / operator, so the join
            // uses the platform's separator: "h/.spt" becomes path_from_utf8("h") / ".spt".
            std::size_t slash = text.rfind("/.spt");
            expected = slash == std::string::npos ? platform::path_from_utf8(text)
                                                  : platform::path_from_utf8(text.substr(0, slash)) / ".spt";
        }
        EXPECT_EQ(store, expected) << (c.store ? *c.store : "none");
    }
}

}  // namespace
