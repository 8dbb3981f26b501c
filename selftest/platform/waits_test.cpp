// Waiting for what another process does: a directory that fills, and a
// process, not only a child of this one, that ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <semaphore>
#include <string>
#include <thread>

#include "platform/directory_watch.hpp"
#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/scratch_dir.hpp"

namespace {

using std::chrono::steady_clock;

TEST(DirectoryWatch, AWaitEndsWhenTheEntriesAreThereOrAtTheDeadline) {
    selftest::ScratchDir scratch("watch");
    // Each entry is made only once the wait has seen the one before: only a
    // wait that looks again after each change gets to the fifth.
    std::counting_semaphore<5> next_entry(0);
    std::thread maker([&] {
        for (int i = 0; i < 5; ++i) {
            next_entry.acquire();
            ASSERT_TRUE(platform::write_file(scratch.path() / std::to_string(i), "x").ok());
        }
    });
    std::size_t allowed = 0;
    auto five_there = [&] {
        const std::size_t held = platform::directory_entries(scratch.path()).value().size();
        if (held == allowed && allowed < 5) {
            ++allowed;
            next_entry.release();
        }
        return held == 5;
    };
    platform::Result<bool> reached =
        platform::wait_for_directory(scratch.path(), five_there, steady_clock::now() + std::chrono::minutes(1));
    next_entry.release(5 - static_cast<std::ptrdiff_t>(allowed));  // the maker ends whatever the wait did
    maker.join();
    ASSERT_TRUE(reached.ok()) << reached.error().describe();
    EXPECT_TRUE(*reached);

    platform::Result<std::size_t> held =
        platform::wait_for_entries(scratch.path(), 5, steady_clock::now() + std::chrono::minutes(1));
    ASSERT_TRUE(held.ok()) << held.error().describe();
    EXPECT_EQ(*held, 5u);

    // Nobody makes a sixth: the deadline ends the wait, with what is there.
    held = platform::wait_for_entries(scratch.path(), 6, steady_clock::now() + std::chrono::milliseconds(100));
    ASSERT_TRUE(held.ok()) << held.error().describe();
    EXPECT_EQ(*held, 5u);

    // A directory that is not there is an error that names it.
    held = platform::wait_for_entries(scratch.path() / "missing", 1, steady_clock::now() + std::chrono::minutes(1));
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(held.error().path.value_or(std::filesystem::path()), scratch.path() / "missing");
}

TEST(ProcessEnd, AWaitEndsWhenTheProcessEndsOrAtTheDeadline) {
    // cat runs until its input closes.
    platform::ChildSpec spec{selftest::built_program("child_fixture"), {"cat"}, {}, {}};
    platform::Result<platform::Child> child = platform::spawn_child(spec);
    ASSERT_TRUE(child.ok()) << child.error().describe();
    EXPECT_FALSE(platform::wait_for_process_end(child->id(), steady_clock::now() + std::chrono::milliseconds(100)));
    child->stdin_pipe().close();
    EXPECT_TRUE(platform::wait_for_process_end(child->id(), steady_clock::now() + std::chrono::minutes(1)));
    EXPECT_EQ(child->wait().value_or(9999), 0u);
}

}  // namespace
