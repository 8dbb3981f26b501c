// Every entry of this system's terminal database against tput (the default
// run compares a sample; this takes a minute or so with a full database).
#include <gtest/gtest.h>

#include "selftest/terminfo/tput_agreement.hpp"

namespace terminfo_testing {
namespace {

TEST(TerminfoDatabase, EveryEntryAgreesWithTput) {
    if (!tput_available()) GTEST_SKIP() << "tput is not installed (Debian package ncurses-bin)";
    std::map<std::string, std::filesystem::path> entries = standard_entries();
    if (entries.empty()) GTEST_SKIP() << "no terminal database in the standard directories";
    for (const auto& [name, path] : entries) {
        EXPECT_EQ(escaped(our_colors(name)), escaped(tput_colors(name))) << name;
    }
}

}  // namespace
}  // namespace terminfo_testing
