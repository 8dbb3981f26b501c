// What the alarm store can be: anything but a regular file is refused, a
// line longer than any alarm is passed over, and a reader waits for a
// writer's line to be whole.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "nimbrel/alarm_store.hpp"
#include "platform/fs.hpp"
#include "platform/locked_reader.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/nimbrel/nimbrel_run.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The longest line new-alarm can write, counted by hand: the names,
// quotes, colons, commas and braces of the five members (52 bytes), an id
// (22), the longest agent id (64), two times (2 x 20), and a body of 65536
// bytes each escaped as \u00XX (6 x 65536).
constexpr std::size_t kLongestAlarmLine = 52 + 22 + 64 + 40 + 6 * 65536;

class NimbrelStoreTest : public selftest::NimbrelRun {
protected:
    // nimbrel, given a minute: one that blocks on what the store is fails
    // the test instead of hanging it.
    intake::CommandResult bounded_nimbrel(std::vector<std::string> args, std::optional<std::string> input = {}) {
        intake::CommandSpec command(selftest::built_program("nimbrel"), std::move(args));
        command.time_limit = 60s;
        return run(std::move(command), std::move(input));
    }
};

TEST_F(NimbrelStoreTest, AnythingButARegularFileIsRefusedByBothCommands) {
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool posix_only;
    };
    for (const Row& row : std::vector<Row>{
             {"a directory", [](const fs::path& at) { ASSERT_TRUE(platform::create_directory(at).ok()); }, false},
             // Opening one to read waits for a writer, unless told not to.
             {"a FIFO",
              [](const fs::path& at) {
                  intake::CommandSpec mkfifo(platform::path_from_utf8("/bin/sh"),
                                             {"-c", "exec mkfifo \"$0\"", platform::utf8_of(at)});
                  platform::Result<intake::CommandResult> made = intake::run_command(mkfifo);
                  ASSERT_TRUE(made.ok() && made->exit_code == 0);
              },
              true},
             // Never ends.
             {"a character device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, true},
         }) {
        if (row.posix_only && platform::kWindows) continue;
        ASSERT_TRUE(platform::create_directories(store()).ok());
        row.make(store_file());
        const std::string refusal =
            std::string("InvalidInput: not a regular file but ") + row.what + "; path: \"" + platform::utf8_of(store_file()) + "\"\n";

        intake::CommandResult listed = bounded_nimbrel({"list-alarms"});
        EXPECT_EQ(listed.exit_code, 1u) << row.what;
        EXPECT_EQ(listed.stdout_bytes, "") << row.what;
        EXPECT_EQ(listed.stderr_bytes, "nimbrel: cannot read the alarms: " + refusal) << row.what;

        intake::CommandResult stored = bounded_nimbrel({"new-alarm", "test-id", "+1h"}, "nowhere to go");
        EXPECT_EQ(stored.exit_code, 1u) << row.what;
        EXPECT_EQ(stored.stderr_bytes, "NEW-ALARM-FAILED: cannot store the alarm: " + refusal) << row.what;

        std::error_code ec;
        fs::remove(store_file(), ec);
        ASSERT_FALSE(ec) << ec.message();
    }
}

TEST_F(NimbrelStoreTest, ALineLongerThanAnyAlarmIsReportedAndPassedOver) {
    ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+1h"}, "first").exit_code, 0u);
    ASSERT_TRUE(platform::append_durably(store_file(), std::string(kLongestAlarmLine + 1, 'x') + "\n" +
                                                           std::string(kLongestAlarmLine, 'x') + "\n")
                    .ok());
    // The longest alarm: a body of control characters, each stored escaped.
    const std::string agent(64, 'a');
    ASSERT_EQ(nimbrel({"new-alarm", agent, "+2h"}, std::string(65536, '\x01')).exit_code, 0u);
    const std::string stored = platform::read_file(store_file()).value_or("");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.size() - 1 - (stored.rfind('\n', stored.size() - 2) + 1), kLongestAlarmLine);

    intake::CommandResult listed = nimbrel({"list-alarms"});
    EXPECT_EQ(listed.exit_code, 0u);
    EXPECT_EQ(listed.stderr_bytes,
              "nimbrel: skipping line 2 of the alarm store: longer than 393394 bytes, the longest an alarm can be\n"
              "nimbrel: skipping malformed line 3 of the alarm store\n");
    std::string shown_body;
    for (int i = 0; i < 65536; ++i) shown_body += "\\x01";
    EXPECT_EQ(selftest::listed_agents_and_bodies(listed.stdout_bytes),
              (std::vector<std::string>{"test-id  first", agent + "  " + shown_body}));
}

TEST_F(NimbrelStoreTest, AStoreOfJunkCannotExhaustMemory) {
    if (platform::kWindows) GTEST_SKIP() << "a memory limit (ulimit -v) is a POSIX resource limit";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer needs more address space than the limit";
#endif
    // 256 MiB without a line feed (a hole: it takes no disk), read by a
    // nimbrel that may map at most 64 MiB.
    ASSERT_TRUE(platform::create_directories(store()).ok());
    ASSERT_TRUE(platform::write_file(store_file(), "").ok());
    fs::resize_file(store_file(), 256 * 1024 * 1024);
    intake::CommandSpec limited(platform::path_from_utf8("/bin/sh"),
                                {"-c", "ulimit -v 65536 && exec \"$0\" \"$@\"",
                                 platform::utf8_of(selftest::built_program("nimbrel")), "list-alarms"});
    limited.time_limit = 120s;
    intake::CommandResult listed = run(std::move(limited));
    EXPECT_EQ(listed.exit_code, 0u);
    EXPECT_EQ(listed.stdout_bytes, "");
    EXPECT_EQ(listed.stderr_bytes,
              "nimbrel: skipping line 1 of the alarm store: longer than 393394 bytes, the longest an alarm can be\n");
}

// An appender of one line that stops half way through it, holding the
// store's lock, until it is let go (at the latest when it is dropped).
class HalfWrittenAppend {
public:
    HalfWrittenAppend(const fs::path& file, std::string line) {
        thread_ = std::thread([this, file, line = std::move(line)] {
            appended_ = platform::append_line_locked(file, line, [this](std::intptr_t handle, std::string_view bytes) {
                platform::Result<std::size_t> first = platform::write_once(handle, bytes.substr(0, bytes.size() / 2));
                half_written_.set_value();
                (void)let_go_future_.wait_for(2min);
                if (!first) return first;
                platform::Result<std::size_t> rest = platform::write_once(handle, bytes.substr(*first));
                return rest ? platform::Result<std::size_t>(*first + *rest) : rest;
            });
        });
        (void)half_written_future_.wait_for(2min);
    }
    ~HalfWrittenAppend() { (void)appended(); }
    void let_go() {
        std::call_once(let_go_once_, [this] { let_go_.set_value(); });
    }
    bool appended() {
        let_go();
        if (thread_.joinable()) thread_.join();
        return appended_.ok();
    }

private:
    std::promise<void> half_written_;
    std::future<void> half_written_future_ = half_written_.get_future();
    std::promise<void> let_go_;
    std::shared_future<void> let_go_future_ = let_go_.get_future().share();
    std::once_flag let_go_once_;
    platform::Status appended_;
    std::thread thread_;
};

std::vector<std::string> bodies_of(const nimbrel::StoredAlarms& stored) {
    std::vector<std::string> bodies;
    for (const nimbrel::Alarm& alarm : stored.alarms) bodies.push_back(alarm.body);
    return bodies;
}

TEST_F(NimbrelStoreTest, AReaderWaitsForAWritersLineToBeWhole) {
    ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+1h"}, "before").exit_code, 0u);
    const nimbrel::Alarm alarm{"alarm-2", "test-id", "2030-01-01T00:00:00Z", "2026-01-01T00:00:00Z", "in two halves"};
    HalfWrittenAppend writer(store_file(), nimbrel::encode_alarm(alarm));

    // The writer goes on only once the reader waits for it.
    bool waited = false;
    platform::Result<nimbrel::StoredAlarms> stored = nimbrel::read_alarms(store(), platform::LockWait{2min, [&] {
                                                                              waited = true;
                                                                              writer.let_go();
                                                                          }});
    ASSERT_TRUE(writer.appended());
    ASSERT_TRUE(stored.ok()) << stored.error().describe();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(stored->skipped_lines.empty()) << "line " << stored->skipped_lines.front().number << " skipped";
    EXPECT_EQ(bodies_of(*stored), (std::vector<std::string>{"before", "in two halves"}));
}

TEST_F(NimbrelStoreTest, AWriterThatHoldsOnPastTheLimitFailsTheReader) {
    ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+1h"}, "before").exit_code, 0u);
    HalfWrittenAppend writer(store_file(), "held");
    platform::Result<nimbrel::StoredAlarms> stored = nimbrel::read_alarms(store(), platform::LockWait{50ms});
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error().describe(),
              "TimedOut: the file stayed locked for 50 ms; path: \"" + platform::utf8_of(store_file()) + "\"");
}

}  // namespace
