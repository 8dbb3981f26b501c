// A recorded directory that cannot be removed when it is released stays on
// the record: the end of the process removes it once it can, and names it
// on standard error, once, when it still cannot.
#include <gtest/gtest.h>

#include <thread>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/random.hpp"
#include "selftest/common/built_programs.hpp"

namespace fs = std::filesystem;

namespace {

struct Finished {
    std::uint32_t code = 9999;
    std::string out;
    std::string err;
};

class LeftoverDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = *platform::temp_directory() / ("leftover_test_" + std::to_string(*platform::os_random_u64()));
        ASSERT_TRUE(platform::create_directory(temp_).ok());
    }
    void TearDown() override { (void)platform::remove_tree(temp_); }

    // child_fixture's unremovable-home in temp_; on POSIX with few
    // descriptors, so that it can take them all.
    Finished run_unremovable_home(const std::string& how) const {
        const std::string fixture = platform::utf8_of(selftest::built_program("child_fixture"));
        platform::ChildSpec spec;
        spec.program = platform::kWindows ? platform::path_from_utf8(fixture) : fs::path("sh");
        spec.args = {"unremovable-home", how};
        if (!platform::kWindows) spec.args.insert(spec.args.begin(), {"-c", "ulimit -n 32 && exec \"$0\" \"$@\"", fixture});
        const std::string temp = platform::utf8_of(temp_);
        // A leak checker needs descriptors of its own at exit, and "hold"
        // exits with none to spare.
        spec.env_overrides = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        platform::Result<platform::Child> child = platform::spawn_child(spec);
        Finished done;
        if (!child) {
            ADD_FAILURE() << child.error().describe();
            return done;
        }
        child->stdin_pipe().close();
        std::thread err_reader([&] { (void)child->stderr_pipe().read_to_end(done.err); });
        (void)child->stdout_pipe().read_to_end(done.out);
        err_reader.join();
        done.code = child->wait().value_or(9999);
        return done;
    }

    fs::path home() const { return temp_ / "unremovable"; }

    fs::path temp_;
};

TEST_F(LeftoverDirectoriesTest, OneThatCouldNotGoAtReleaseGoesAtTheEnd) {
    const Finished done = run_unremovable_home("free");
    EXPECT_EQ(done.code, 0u) << done.err;
    EXPECT_EQ(done.out, "kept\n");
    EXPECT_EQ(done.err, "");
    EXPECT_FALSE(platform::exists(home()));
}

TEST_F(LeftoverDirectoriesTest, OneThatStillCannotGoIsNamedOnceOnStandardError) {
    const Finished done = run_unremovable_home("hold");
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

}  // namespace
