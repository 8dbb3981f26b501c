// A recorded directory that cannot be removed when it is released stays on
// the record: the end of the process removes it once it can, and names it
// on standard error, once, when it still cannot.
#include <gtest/gtest.h>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/child_run.hpp"
#include "selftest/common/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

class LeftoverDirectoriesTest : public ::testing::Test {
protected:

    // child_fixture's unremovable-home in temp_; on POSIX with few
    // descriptors, so that it can take them all.
    selftest::ChildRun run_unremovable_home(const std::string& how) const {
        const std::string fixture = platform::utf8_of(selftest::built_program("child_fixture"));
        platform::ChildSpec spec;
        spec.program = platform::kWindows ? platform::path_from_utf8(fixture) : fs::path("sh");
        spec.args = {"unremovable-home", how};
        if (!platform::kWindows) spec.args.insert(spec.args.begin(), {"-c", "ulimit -n 32 && exec \"$0\" \"$@\"", fixture});
        const std::string temp = platform::utf8_of(temp_);
        // A leak checker needs descriptors of its own at exit, and "hold"
        // exits with none to spare.
        spec.env_overrides = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        return selftest::run_child(spec);
    }

    fs::path home() const { return temp_ / "unremovable"; }

    selftest::ScratchDir scratch_{"leftover_test"};
    const fs::path& temp_ = scratch_.path();
};

TEST_F(LeftoverDirectoriesTest, OneThatCouldNotGoAtReleaseGoesAtTheEnd) {
    const selftest::ChildRun done = run_unremovable_home("free");
    EXPECT_EQ(done.code, 0u) << done.err;
    EXPECT_EQ(done.out, "kept\n");
    EXPECT_EQ(done.err, "");
    EXPECT_FALSE(platform::exists(home()));
}

TEST_F(LeftoverDirectoriesTest, OneThatStillCannotGoIsNamedOnceOnStandardError) {
    const selftest::ChildRun done = run_unremovable_home("hold");
    EXPECT_EQ(done.code, 0u) << done.err;
    EXPECT_EQ(done.out, "kept\n");
    const std::string lead = "warning: could not remove the temporary directory \"" + platform::utf8_of(home()) +
                             "\": os error ";
    EXPECT_EQ(done.err.compare(0, lead.size(), lead), 0) << done.err;
    EXPECT_EQ(done.err.find('\n'), done.err.size() - 1) << done.err;
    EXPECT_TRUE(platform::exists(home()));
    if (platform::kWindows) {
        // Only the file held open is left, and the directories that hold it.
        EXPECT_TRUE(platform::exists(home() / "sub" / "held"));
        EXPECT_FALSE(platform::exists(home() / "other"));
    }
}

TEST_F(LeftoverDirectoriesTest, NothingIsMadeOnceTheEndHasBegun) {
    // Anything made then could land in a directory the end is removing.
    const selftest::ChildRun done = selftest::run_child(
        {selftest::built_program("child_fixture"), {"make-after-end", platform::utf8_of(temp_)}, {}, {}});
    EXPECT_EQ(done.code, 0u) << done.err;
    std::string expected;
    for (const char* name : {"d", "w", "a", "o", "l"}) {
        expected += "Other: the process is ending; path: \"" + platform::utf8_of(temp_ / name) + "\"\n";
    }
    EXPECT_EQ(done.out, expected);
    EXPECT_TRUE(fs::is_empty(temp_));
}

}  // namespace
