// nimbrel used as a hostile user would: a full disk or a file size limit
// during an append, a store cut off by another writer, a body that never
// ends, an output that cannot be written.
#include <gtest/gtest.h>

#include <thread>

#include "nimbrel/alarm_store.hpp"
#include "nimbrel/commands.hpp"
#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/child_run.hpp"
#include "selftest/nimbrel/nimbrel_run.hpp"

namespace fs = std::filesystem;

namespace {

class NimbrelHostileUseTest : public selftest::NimbrelRun {
protected:
    void SetUp() override {
        // A child that went away must fail this process's writes, not end it.
        platform::ignore_broken_pipe_signal();
    }
    std::string stored_bytes() const { return platform::read_file(store_file()).value_or("<unreadable>"); }
};

TEST_F(NimbrelHostileUseTest, AWriteThatComesUpShortFailsTheRequestAndLeavesTheStoreAsItWas) {
    ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+1h"}, "stored before").exit_code, 0u);
    const std::string before = stored_bytes();

    // The store as it is, with a write that lands ten bytes: a disk that
    // fills up part way through the line.
    nimbrel::Surroundings around;
    around.read_stdin = [](std::size_t) -> platform::Result<std::string> { return std::string("lost to a full disk"); };
    around.now = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
    around.new_id = [] { return std::string("alarm-full"); };
    around.store = store();
    around.append = [](const fs::path& directory, const nimbrel::Alarm& alarm) {
        return nimbrel::append_alarm(directory, alarm, [](std::intptr_t file, std::string_view bytes) {
            return platform::write_once(file, bytes.substr(0, 10));
        });
    };
    nimbrel::CommandOutput failed = nimbrel::new_alarm({"test-id", "+2h"}, around);
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.err.rfind("NEW-ALARM-FAILED: cannot store the alarm: StorageFull: short write: 10 of ", 0), 0u)
        << failed.err;
    EXPECT_EQ(stored_bytes(), before);

    intake::CommandResult listed = nimbrel({"list-alarms"});
    EXPECT_EQ(listed.stderr_bytes, "");
    EXPECT_EQ(selftest::listed_agents_and_bodies(listed.stdout_bytes), (std::vector<std::string>{"test-id  stored before"}));
}

TEST_F(NimbrelHostileUseTest, AFileSizeLimitFailsTheAppendAndLeavesTheStoreAsItWas) {
    if (platform::kWindows) GTEST_SKIP() << "a file size limit (ulimit -f) is a POSIX resource limit";
    // The limit is 1024 bytes: 2 blocks of 512, as a POSIX shell counts them.
    struct Row {
        const char* what;
        std::size_t store_bytes;
        std::string err_start;
    };
    for (const Row& row : std::vector<Row>{
             // The write lands what fits and comes up short.
             {"an append that crosses the limit", 800,
              "NEW-ALARM-FAILED: cannot store the alarm: StorageFull: short write: "},
             // The write lands nothing: the system fails it, and raises a
             // signal that would end nimbrel unless it is ignored.
             {"an append that starts at the limit", 1024, "NEW-ALARM-FAILED: cannot store the alarm: os error "},
         }) {
        SCOPED_TRACE(row.what);
        // The store as one line of junk, which list-alarms passes over.
        ASSERT_TRUE(platform::create_directories(store()).ok());
        const std::string before = std::string(row.store_bytes - 1, 'x') + "\n";
        ASSERT_TRUE(platform::write_file(store_file(), before).ok());

        intake::CommandSpec limited(platform::path_from_utf8("/bin/sh"),
                                    {"-c", "ulimit -f 2 && exec \"$0\" \"$@\"",
                                     platform::utf8_of(selftest::built_program("nimbrel")), "new-alarm", "test-id", "+2h"});
        intake::CommandResult failed = run(limited, std::string(300, 'b'));
        EXPECT_EQ(failed.exit_code, 1u) << failed.stderr_bytes;
        EXPECT_EQ(failed.stderr_bytes.rfind(row.err_start, 0), 0u) << failed.stderr_bytes;
        EXPECT_TRUE(failed.stderr_bytes.ends_with("; path: \"" + platform::utf8_of(store_file()) + "\"\n"))
            << failed.stderr_bytes;
        EXPECT_EQ(stored_bytes(), before);

        ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+3h"}, "after the limit").exit_code, 0u);
        EXPECT_EQ(selftest::listed_agents_and_bodies(nimbrel({"list-alarms"}).stdout_bytes),
                  (std::vector<std::string>{"test-id  after the limit"}));
    }
}

TEST_F(NimbrelHostileUseTest, ALineCutOffByAnotherWriterSwallowsNoAlarm) {
    ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+1h"}, "first").exit_code, 0u);
    ASSERT_TRUE(platform::append_durably(store_file(), "{\"id\":\"alarm-cut\",\"agent\":\"test-id\",\"du").ok());
    const std::string warning = "nimbrel: skipping malformed line 2 of the alarm store\n";

    intake::CommandResult cut_off_last = nimbrel({"list-alarms"});
    EXPECT_EQ(cut_off_last.exit_code, 0u);
    EXPECT_EQ(cut_off_last.stderr_bytes, warning);
    EXPECT_EQ(selftest::listed_agents_and_bodies(cut_off_last.stdout_bytes), (std::vector<std::string>{"test-id  first"}));

    ASSERT_EQ(nimbrel({"new-alarm", "test-id", "+2h"}, "second").exit_code, 0u);
    intake::CommandResult listed = nimbrel({"list-alarms"});
    EXPECT_EQ(listed.exit_code, 0u);
    EXPECT_EQ(listed.stderr_bytes, warning);
    EXPECT_EQ(selftest::listed_agents_and_bodies(listed.stdout_bytes),
              (std::vector<std::string>{"test-id  first", "test-id  second"}));
}

TEST_F(NimbrelHostileUseTest, ABodyThatNeverEndsIsRefusedOnceItPassesTheLimit) {
    struct Row {
        const char* source;
        std::vector<std::string> args;
        bool needs_dev_stdin;
    };
    for (const Row& row : std::vector<Row>{
             {"standard input", {"new-alarm", "test-id", "+1h"}, false},
             // Opening /dev/stdin opens the same pipe again, as a file.
             {"a message file", {"new-alarm", "test-id", "+1h", "--message-file", "/dev/stdin"}, true},
         }) {
        if (row.needs_dev_stdin && platform::kWindows) continue;  // Windows has no /dev/stdin
        platform::Result<platform::Child> child = platform::spawn_child(nimbrel_child(row.args));
        ASSERT_TRUE(child.ok()) << child.error().describe();
        // The writer stops when the pipe breaks: nimbrel has gone without
        // reading the rest. It gives up after 64 MiB, so that a nimbrel that
        // reads without bound fails this test instead of filling memory.
        constexpr std::size_t kGiveUpAfter = 64 * 1024 * 1024;
        std::size_t fed = 0;
        std::thread writer([&] {
            const std::string chunk(64 * 1024, 'a');
            while (fed < kGiveUpAfter && child->stdin_pipe().write_all(chunk).ok()) fed += chunk.size();
            child->stdin_pipe().close();
        });
        selftest::ChildRun ended = selftest::finish_child(*child);
        writer.join();
        EXPECT_EQ(ended.code, 2u) << row.source;
        EXPECT_EQ(ended.err, "NEW-ALARM-INVALID: the body is longer than 65536 bytes\n") << row.source;
        EXPECT_LT(fed, kGiveUpAfter) << row.source << ": nimbrel read on past the limit";
        EXPECT_FALSE(platform::exists(store_file())) << row.source;
    }
}

TEST_F(NimbrelHostileUseTest, AnOutputThatCannotBeWrittenFailsTheRunAndTheAlarmIsKept) {
    platform::Result<platform::Child> child = platform::spawn_child(nimbrel_child({"new-alarm", "test-id", "+1h"}));
    ASSERT_TRUE(child.ok()) << child.error().describe();
    // nimbrel prints nothing before it has its body: the output is closed
    // before it writes.
    child->stdout_pipe().close();
    ASSERT_TRUE(child->stdin_pipe().write_all("kept though unprinted").ok());
    child->stdin_pipe().close();
    selftest::ChildRun ended = selftest::finish_child(*child);
    EXPECT_EQ(ended.code, 1u);
    // NEW-ALARM-SCHEDULED id=<id> ..., then the failure, which names the alarm.
    ASSERT_EQ(ended.err.rfind("NEW-ALARM-SCHEDULED id=alarm-", 0), 0u) << ended.err;
    const std::string id = ended.err.substr(23, ended.err.find(' ', 23) - 23);
    EXPECT_NE(ended.err.find("\nnimbrel: cannot write to standard output: "), std::string::npos) << ended.err;
    EXPECT_TRUE(ended.err.ends_with("; the alarm " + id + " is stored all the same\n")) << ended.err;
    EXPECT_EQ(selftest::listed_agents_and_bodies(nimbrel({"list-alarms"}).stdout_bytes),
              (std::vector<std::string>{"test-id  kept though unprinted"}));
}

TEST_F(NimbrelHostileUseTest, AFullDeviceAsOutputFailsEveryCommand) {
    if (platform::kWindows) GTEST_SKIP() << "/dev/full is a Linux device; the closed-pipe test covers Windows";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"new-alarm", "test-id", "+1h", "--", "to", "a", "full", "device"},
             {"list-alarms"},
             {"--help"},
         }) {
        platform::ChildSpec spec = nimbrel_child(args);
        spec.stdout_to = platform::path_from_utf8("/dev/full");
        platform::Result<platform::Child> child = platform::spawn_child(spec);
        ASSERT_TRUE(child.ok()) << child.error().describe();
        child->stdin_pipe().close();
        selftest::ChildRun ended = selftest::finish_child(*child);
        EXPECT_EQ(ended.code, 1u) << args.front();
        EXPECT_NE(ended.err.find("nimbrel: cannot write to standard output: os error 28 (StorageFull): "),
                  std::string::npos)
            << args.front() << ": " << ended.err;
    }
    EXPECT_EQ(selftest::listed_agents_and_bodies(nimbrel({"list-alarms"}).stdout_bytes),
              (std::vector<std::string>{"test-id  to a full device"}));
}

}  // namespace
