// The isolated homes end to end: made, used and removed in a temporary
// directory of any length, and removed by the end of a run that was short of
// descriptors or memory when its cases ended, with the report kept whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

class HomesE2eTest : public ::testing::Test {
protected:
    void SetUp() override { temp_.emplace(std::move(intake::make_temp_dir()).value()); }

    // What a directory holds, by name.
    static std::vector<std::string> entries(const fs::path& dir) {
        platform::Result<std::vector<fs::path>> listed = platform::directory_entries(dir);
        if (!listed) return {listed.error().describe()};
        std::vector<std::string> names;
        for (const fs::path& name : *listed) names.push_back(platform::utf8_of(name));
        return names;
    }

    // The suite in a shell that lowers a limit of its own first.
    e2e::ExeRun suite_under(const std::string& limit) const {
        return e2e::run_program("sh", {"-c", limit + " && exec \"$0\"", e2e::bin("new_alarm_intake")},
                                e2e::temp_dir_env(temp_->path()));
    }

    std::optional<intake::TempDirHandle> temp_;
};

const std::regex kSummaryAtTheEnd(
    "\ntest result: (ok|FAILED)\\. [0-3] passed; [0-3] failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in <T>s\n\n$");

constexpr std::string_view kThreeFailed =
    "\ntest result: FAILED. 0 passed; 3 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n";

TEST_F(HomesE2eTest, ATemporaryDirectoryPastTheOldPathLimit) {
    // At 245 characters a home's files pass 260; at 300 the directory does.
    for (const std::size_t length : {245u, 300u}) {
        fs::path temp = temp_->path();
        for (char name = 'a'; platform::utf8_of(temp).size() < length; ++name) {
            const std::size_t rest = length - platform::utf8_of(temp).size();
            temp /= std::string(std::clamp<std::size_t>(rest, 2, 101) - 1, name);
        }
        ASSERT_TRUE(platform::create_directories(temp).ok()) << length;
        const e2e::ExeRun run = e2e::run_exe("new_alarm_intake", {"--test-threads", "1"}, e2e::temp_dir_env(temp));
        EXPECT_EQ(run.code, 0u) << length << run.out << run.err;
        EXPECT_EQ(e2e::normalise(run.out), e2e::golden("pretty_three_pass.txt")) << length;
        EXPECT_EQ(run.err, "") << length;
        EXPECT_EQ(entries(temp), std::vector<std::string>()) << length << ": a home is left";

        // nimbrel's own store in such a home.
        const std::string home = platform::utf8_of(temp);
        const platform::EnvOverrides env{{"HOME", home}, {"USERPROFILE", home}, {"SPT_HOME", ""}};
        const e2e::ExeRun stored = e2e::run_exe("nimbrel", {"new-alarm", "agent-1", "+1h", "--", "long way home"}, env);
        EXPECT_EQ(stored.code, 0u) << length << stored.err;
        const e2e::ExeRun listed = e2e::run_exe("nimbrel", {"list-alarms"}, env);
        EXPECT_NE(listed.out.find("long way home"), std::string::npos) << length << listed.out << listed.err;
    }
}

TEST_F(HomesE2eTest, ARunShortOfDescriptorsLeavesNoHome) {
    if (platform::kWindows) GTEST_SKIP() << "descriptor limits are POSIX's";
    // One descriptor to spare: no case can start nimbrel, and a home can be
    // removed only once the other cases have let go of theirs.
    for (int round = 0; round < 5; ++round) {
        const e2e::ExeRun run = suite_under("ulimit -n 4");
        EXPECT_EQ(run.code, 101u) << run.err;
        EXPECT_TRUE(e2e::normalise(run.out).ends_with(kThreeFailed)) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(entries(temp_->path()), std::vector<std::string>()) << "round " << round;
    }
}

TEST_F(HomesE2eTest, ARunShortOfMemoryEndsWithItsReportAndLeavesNoHome) {
    if (platform::kWindows) GTEST_SKIP() << "address-space limits are POSIX's";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than these limits allow";
#endif
    // Around the amount three cases need: some runs pass, in others threads,
    // allocations and nimbrel fail in every way, at any moment.
    for (const int kib : {12000, 14000, 15000, 16000, 18000}) {
        for (int round = 0; round < 4; ++round) {
            const e2e::ExeRun run = suite_under("ulimit -v " + std::to_string(kib));
            // The report ends with its summary, unless the runner itself gave
            // up: with a report of its own, or an abort when not even that
            // could be written.
            const bool gave_up = run.code == 134 || (run.code == 101 && !run.err.empty());
            EXPECT_TRUE(run.code == 0 || run.code == 101 || run.code == 134)
                << kib << " KiB: exit " << run.code << "\n" << run.err;
            EXPECT_TRUE(gave_up || std::regex_search(e2e::normalise(run.out), kSummaryAtTheEnd))
                << kib << " KiB, exit " << run.code << ":\n" << run.out << run.err;
            EXPECT_EQ(entries(temp_->path()), std::vector<std::string>()) << kib << " KiB, round " << round;
        }
    }
}

}  // namespace
