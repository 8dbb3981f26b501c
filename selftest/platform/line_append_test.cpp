// Appending a line to a file of lines: a write that fails part way, as on a
// full disk, leaves the file as it was; a partial line that another writer
// left behind never swallows the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/append_line_wait.hpp"
#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "selftest/common/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

class LineAppendTest : public ::testing::Test {
protected:
    fs::path file() const { return dir_.path() / "lines.jsonl"; }
    std::string contents() const { return platform::read_file(file()).value_or("<unreadable>"); }

private:
    selftest::ScratchDir dir_{"line_append_test"};
};

// A write that puts only the first `lands` bytes in the file, then either
// reports that count or fails outright.
platform::FileWrite failing_write(std::size_t lands, bool reports_an_error) {
    return [=](std::intptr_t file, std::string_view bytes) -> platform::Result<std::size_t> {
        platform::Result<std::size_t> landed = platform::write_once(file, bytes.substr(0, std::min(lands, bytes.size())));
        if (!landed) return landed;
        if (reports_an_error) return platform::Error::from_code(std::make_error_code(std::errc::no_space_on_device));
        return *landed;
    };
}

TEST_F(LineAppendTest, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
    struct Row {
        const char* what;
        std::string before;
        std::size_t lands;
        bool reports_an_error;
    };
    const std::string line = "{\"id\":\"alarm-2\",\"body\":\"second\"}";
    for (const Row& row : std::vector<Row>{
             {"nothing lands and the write fails", "{\"id\":\"alarm-1\"}\n", 0, true},
             {"half the line lands, the write comes up short", "{\"id\":\"alarm-1\"}\n", line.size() / 2, false},
             {"all but the line feed lands", "{\"id\":\"alarm-1\"}\n", line.size(), false},
             {"half lands, then the write fails", "{\"id\":\"alarm-1\"}\n", line.size() / 2, true},
             {"the line feed before the line lands, no more", "{\"id\":\"alarm-1\"}\n{\"id\":\"cut", 1, false},
         }) {
        ASSERT_TRUE(platform::write_file(file(), row.before).ok());
        platform::Status appended = platform::append_line_locked(file(), line, failing_write(row.lands, row.reports_an_error));
        ASSERT_FALSE(appended.ok()) << row.what;
        EXPECT_EQ(appended.error().code, std::errc::no_space_on_device) << row.what;
        EXPECT_EQ(appended.error().path, file()) << row.what;
        EXPECT_EQ(contents(), row.before) << row.what;

        ASSERT_TRUE(platform::append_line_locked(file(), line).ok()) << row.what;
        std::string whole_lines_before = row.before.back() == '\n' ? row.before : row.before + "\n";
        EXPECT_EQ(contents(), whole_lines_before + line + "\n") << row.what;
    }
}

TEST_F(LineAppendTest, EachLineStartsOnALineOfItsOwn) {
    ASSERT_TRUE(platform::append_line_locked(file(), "first").ok());
    EXPECT_EQ(contents(), "first\n");
    if (!platform::kWindows) {
        EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << "a new file is its owner's alone, whatever the umask";
    }
    ASSERT_TRUE(platform::append_durably(file(), "{\"cut off").ok());
    ASSERT_TRUE(platform::append_line_locked(file(), "third").ok());
    ASSERT_TRUE(platform::append_line_locked(file(), "fourth").ok());
    EXPECT_EQ(contents(), "first\n{\"cut off\nthird\nfourth\n");
}

TEST_F(LineAppendTest, AppendersTakeTurns) {
    // While one appender writes, a second one started then finds the lock
    // taken and waits for it, so the first is never cut back over the
    // second's line.
    std::promise<void> second_waits;
    std::future<void> second_waiting = second_waits.get_future();
    std::thread second;
    platform::Status first = platform::append_line_locked(file(), "first", [&](std::intptr_t handle, std::string_view bytes) {
        second = std::thread([&] {
            EXPECT_TRUE(platform::append_line_locked(file(), "second", platform::write_once,
                                                     platform::LockWait{std::chrono::minutes(2), [&] { second_waits.set_value(); }})
                            .ok());
        });
        EXPECT_EQ(second_waiting.wait_for(std::chrono::minutes(1)), std::future_status::ready)
            << "the second appender never found the lock taken";
        return platform::write_once(handle, bytes);
    });
    second.join();
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(contents(), "first\nsecond\n");
}

}  // namespace
