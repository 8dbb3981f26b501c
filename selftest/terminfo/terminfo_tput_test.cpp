// The reader against tput, on a sample of this system's database that
// covers both formats, every setaf template and every sgr0 with padding or
// '%' in it.
#include <gtest/gtest.h>

#include <set>

#include "platform/fs.hpp"
#include "selftest/terminfo/tput_agreement.hpp"

namespace terminfo_testing {
namespace {

// Takes every 50th name in map order, starting with the first. It also takes each name that brings
// a setaf not seen before (or a missing entry or setaf), a new sgr0 holding '%' or '$', or a new
// first two file bytes, which hold the magic and so cover both formats.
std::vector<std::string> sample_of(const std::map<std::string, std::filesystem::path>& entries) {
    std::set<std::string> setafs;
    std::set<std::string> resets;
    std::set<std::string> formats;
    std::vector<std::string> sample;
    std::size_t index = 0;
    for (const auto& [name, path] : entries) {
        std::optional<terminfo::TerminfoEntry> entry = terminfo::find_terminfo_entry(name, standard_dirs_only());
        const std::string* setaf = entry ? entry->string_at(terminfo::kSetAForeground) : nullptr;
        const std::string* sgr0 = entry ? entry->string_at(terminfo::kExitAttributeMode) : nullptr;
        platform::Result<std::string> bytes = platform::read_file(path);
        bool take = index++ % 50 == 0;
        take |= setafs.insert(!entry ? "<no entry>" : setaf ? *setaf : "<none>").second;
        // The && keeps sgr0 strings without '%' or '$' out of the set.
        take |= sgr0 && sgr0->find_first_of("%$") != std::string::npos && resets.insert(*sgr0).second;
        take |= bytes && formats.insert(bytes->substr(0, 2)).second;
        if (take) sample.push_back(name);
    }
    return sample;
}

TEST(TerminfoTput, ASampleOfThisSystemsEntriesAgreesWithTput) {
    if (!tput_available()) GTEST_SKIP() << "tput is not installed (Debian package ncurses-bin)";
    std::map<std::string, std::filesystem::path> entries = standard_entries();
    if (entries.empty()) GTEST_SKIP() << "no terminal database in the standard directories";
    for (const std::string& name : sample_of(entries)) {
        // Both sides are escaped so a mismatch in control bytes shows as readable octal. The name
        // is attached to tell entries apart.
        EXPECT_EQ(escaped(our_colors(name)), escaped(tput_colors(name))) << name;
    }
}

}  // namespace
}  // namespace terminfo_testing
