// Removing a tree on the real file system: links are removed as links,
// read-only entries go too, and a file held for a moment is waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/random.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets a new directory under the system temp directory, named with a random 64-bit
// number so that runs side by side do not share one. TearDown removes whatever is left and ignores
// the outcome.
class RemoveTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = *platform::temp_directory() / ("remove_tree_test_" + std::to_string(*platform::os_random_u64()));
        ASSERT_TRUE(platform::create_directory(dir_).ok());
    }
    void TearDown() override { (void)platform::remove_tree(dir_); }

    // A tree with a file and an empty directory at every level.
    fs::path tree(const char* name) const {
        const fs::path root = dir_ / name;
        EXPECT_TRUE(platform::create_directories(root / "a" / "b" / "empty").ok());
        // Writes a file "f" at the root, in "a" and in "a/b"; "a/b/empty" stays an empty
        // directory.
        for (const fs::path& at : {root, root / "a", root / "a" / "b"}) EXPECT_TRUE(platform::write_file(at / "f", "x"));
        return root;
    }

    fs::path dir_;
};

TEST_F(RemoveTreeTest, ALinkIsRemovedAsTheLinkAndWhatItPointsToStays) {
    if (platform::kWindows) {
        GTEST_SKIP() << "an emulated Windows program cannot make links; WineE2eTest plants one from the host";
    }
    const fs::path outside = tree("outside");
    const fs::path home = tree("home");
    // Three links: one to the whole outside tree inside home, one to a file deeper in home, and
    // one that is itself the root passed to remove_tree.
    fs::create_directory_symlink(outside, home / "a" / "to-directory");
    fs::create_symlink(outside / "f", home / "a" / "b" / "to-file");
    fs::create_directory_symlink(outside / "a", dir_ / "link-as-root");

    for (const fs::path& removed : {home, dir_ / "link-as-root"}) {
        platform::Status status = platform::remove_tree(removed);
        EXPECT_TRUE(status.ok()) << status.error().describe();
        // symlink_status does not follow a link, so this checks that the link itself is gone.
        EXPECT_EQ(fs::symlink_status(removed).type(), fs::file_type::not_found) << removed;
    }
    // Every file under outside still being there shows the removal never followed a link into it.
    for (const fs::path& kept : {outside / "f", outside / "a" / "f", outside / "a" / "b" / "f"}) {
        EXPECT_TRUE(platform::is_regular_file(kept)) << kept;
    }
    EXPECT_TRUE(platform::is_directory(outside / "a" / "b" / "empty"));
}

TEST_F(RemoveTreeTest, ReadOnlyEntriesGoToo) {
    if (!platform::kWindows) GTEST_SKIP() << "a read-only attribute is Windows' own";
    const fs::path home = tree("home");
    for (const fs::path& entry : {home / "f", home / "a" / "b" / "f", home / "a" / "b" / "empty"}) {
        // Closing attrib's stdin and reading its stdout to the end keeps it from blocking on
        // either pipe. A failed wait counts as exit code 1.
        platform::Result<platform::Child> attrib = platform::spawn_child({"attrib", {"+r", platform::utf8_of(entry)}, {}, {}});
        ASSERT_TRUE(attrib.ok()) << attrib.error().describe();
        attrib->stdin_pipe().close();
        std::string ignored;
        (void)attrib->stdout_pipe().read_to_end(ignored);
        EXPECT_EQ(attrib->wait().value_or(1), 0u);
    }
    platform::Status status = platform::remove_tree(home);
    EXPECT_TRUE(status.ok()) << status.error().describe();
    EXPECT_FALSE(platform::exists(home));
}

TEST_F(RemoveTreeTest, AFileHeldOpenForAMomentDoesNotKeepTheTree) {
    // Windows removes no file that is open; a virus scanner or an indexer
    // holds a new file for a moment, and the removal outlasts it.
    const fs::path home = tree("home");
    // The optional lets the other thread close the file with reset(). The removal starts while
    // "a/held" is still open and has to keep trying past the 50 ms until the file is let go.
    std::optional<platform::OutputFile> held = platform::OutputFile::create(home / "a" / "held").value();
    std::thread letting_go([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.reset();
    });
    platform::Status status = platform::remove_tree(home);
    // Joined before the checks, so the file is surely closed by then.
    letting_go.join();
    EXPECT_TRUE(status.ok()) << status.error().describe();
    EXPECT_FALSE(platform::exists(home));
}

}  // namespace
