// Files, threads, random numbers and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/random.hpp"
#include "platform/thread.hpp"
#include "selftest/common/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

TEST(FilesTest, DirectoriesFilesAndRemoval) {
    // The directory under test is made, and removed, by the test itself.
    const selftest::ScratchDir scratch("platform_test_files");
    const fs::path root = scratch.path() / "root";
    ASSERT_TRUE(platform::create_directory(root).ok());
    // A second create on an existing directory fails, and its error keeps the kind AlreadyExists
    // and the path that was asked for.
    platform::Status again = platform::create_directory(root);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(platform::error_kind_name(again.error().code), "AlreadyExists");
    EXPECT_EQ(again.error().path, root);

    // create_directory makes one level only. create_directories makes every missing parent and
    // succeeds again when all of them exist.
    EXPECT_FALSE(platform::create_directory(root / "a" / "b").ok()) << "no parents without asking";
    EXPECT_TRUE(platform::create_directories(root / "a" / "b").ok());
    EXPECT_TRUE(platform::create_directories(root / "a" / "b").ok()) << "an existing directory is fine";

    fs::path file = root / "a" / "f.txt";
    ASSERT_TRUE(platform::write_file(file, "longer first text").ok());
    // A shorter text written after a longer one must replace it whole: "short" keeps no tail of
    // "longer first text".
    ASSERT_TRUE(platform::write_file(file, "short").ok());
    EXPECT_EQ(*platform::read_file(file), "short");
    ASSERT_TRUE(platform::append_durably(file, "+more\n").ok());
    EXPECT_EQ(*platform::read_file(file), "short+more\n");
    EXPECT_TRUE(platform::is_regular_file(file));
    EXPECT_FALSE(platform::is_regular_file(root / "a"));
    // Entries come back as names relative to the directory, in an order the test does not rely on,
    // hence the sort. The "?" fallback shows that an empty directory gives an empty list, not an
    // error.
    std::vector<fs::path> listed = platform::directory_entries(root / "a").value_or(std::vector<fs::path>{});
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<fs::path>{"b", "f.txt"}));
    EXPECT_EQ(platform::directory_entries(root / "a" / "b").value_or(std::vector<fs::path>{"?"}), std::vector<fs::path>{});
    EXPECT_FALSE(platform::directory_entries(root / "none").ok());

    {
        // Closed before the removal: Windows removes no file that is open.
        platform::Result<platform::OutputFile> out = platform::OutputFile::create(file);
        ASSERT_TRUE(out.ok());
        ASSERT_TRUE(out->write("log\n").ok());
        EXPECT_EQ(*platform::read_file(file), "log\n") << "created files are truncated";
    }

    // Removing the tree takes its files too, so a later read fails as NotFound.
    ASSERT_TRUE(platform::remove_tree(root).ok());
    EXPECT_FALSE(platform::exists(root));
    platform::Result<std::string> gone = platform::read_file(file);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(platform::error_kind_name(gone.error().code), "NotFound");
}

TEST(ErrorTest, DescriptionsCarryCodeKindMessageAndPath) {
    // The description joins the OS code, the kind name, the system's message and the quoted path.
    // Here errno 17 is expected as AlreadyExists.
    platform::Error error = platform::Error::from_errno(17).with_path("/tmp/.tmpAbC123");
    EXPECT_EQ(error.describe(), "os error 17 (AlreadyExists): File exists; path: \"/tmp/.tmpAbC123\"");
    // An error built from an error code with no OS number leaves out the "os error" part.
    platform::Error custom{std::make_error_code(std::errc::file_exists), "too many temporary files exist", "/tmp"};
    EXPECT_EQ(custom.describe(), "AlreadyExists: too many temporary files exist; path: \"/tmp\"");
}

TEST(ThreadTest, ThreadsRunWithTheirNameAndStackAndDistinctIds) {
    // Both values are written on the new thread and read only after join.
    std::atomic<std::uint64_t> id{0};
    std::optional<std::string> name;
    platform::Result<platform::Thread> thread =
        platform::spawn_thread({"a_rather_long_case_name_\xc3\xbc", 64 * 1024}, [&] {
            id = platform::current_thread_id();
            name = platform::current_thread_os_name();
        });
    ASSERT_TRUE(thread.ok());
    ASSERT_TRUE(thread->join().ok());
    EXPECT_NE(id.load(), platform::current_thread_id());
    // Linux keeps 15 bytes of a name; Windows keeps it whole.
    EXPECT_EQ(name, platform::kWindows ? "a_rather_long_case_name_\xc3\xbc" : "a_rather_long_c");
}

TEST(ThreadTest, ATinyStackRequestIsRaisedToTheSystemMinimum) {
    bool ran = false;
    // A one-byte stack and an empty name must still give a thread that runs its body.
    platform::Result<platform::Thread> thread = platform::spawn_thread({"", 1}, [&] { ran = true; });
    ASSERT_TRUE(thread.ok());
    ASSERT_TRUE(thread->join().ok());
    EXPECT_TRUE(ran);
}

TEST(MachineTest, RandomNumbersAndProcessors) {
    std::set<std::uint64_t> seen;
    // Eight 64-bit draws are expected to be all different, so a repeat points to a fixed or reused
    // value.
    for (int i = 0; i < 8; ++i) seen.insert(*platform::os_random_u64());
    EXPECT_EQ(seen.size(), 8u);
    // The processor count must be known and at least 1.
    std::optional<std::size_t> cpus = platform::available_parallelism();
    ASSERT_TRUE(cpus.has_value());
    EXPECT_GE(*cpus, 1u);
}

}  // namespace
