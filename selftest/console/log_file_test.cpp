/*
 * Checks the plain log that sits beside the console report. Opening it empties any old contents,
 * and each result or listing call leaves one whole line in the file before it returns. A failed
 * open or write comes back as a failed result. Each test gets a fresh scratch directory, so runs
 * never share a log.
 */
#include "runner/console/log_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "selftest/common/scratch_dir.hpp"
#include "selftest/console/console_fixtures.hpp"

namespace runner::testing {
namespace {

using namespace std::chrono_literals;

// A log path of this test's own, removed after.
class LogFileTest : public ::testing::Test {
protected:
    // Reads the whole log as it stands right now, which is how the tests see each write land at
    // once.
    std::string read() { return platform::read_file(path_).value(); }

    selftest::ScratchDir scratch_{"console_log"};
    // Declared after scratch_, so the directory already exists when this path is built from it.
    std::filesystem::path path_ = scratch_.path() / "log.txt";
};

TEST_F(LogFileTest, ResultLinesReachTheFileAtOnce) {
    ASSERT_TRUE(platform::write_file(path_, "old contents that must go\n"));
    platform::Result<LogFile> log = LogFile::create(path_.string());
    ASSERT_TRUE(log);
    EXPECT_EQ(read(), "");  // truncated on opening

    TestEntry ignored = intake_entry("i");
    ignored.ignore_message = "later";
    const CompletedCase results[] = {
        completed(kStdin, Passed{}, "", 512'345'678ns),
        completed(kStdin, Failed{}),
        completed(kPositional, FailedWithMessage{"exit 0"}, "", 2s),
        completed(ignored, Ignored{}),
        completed(intake_entry("j"), Ignored{}),
        completed(bench_entry("b"), BenchmarkResult{1000, 2, 9}),
        completed(kMessageFile, TimeLimitExceeded{}, "", 1s),
    };
    std::string expected;
    // The line each result above should add, index for index: an ignore message follows
    // "ignored:", a failure message follows "failed:", and times are seconds to three places
    // (512,345,678 ns gives 0.512).
    const char* lines[] = {
        "ok stdin_body_accepted <0.512s>\n",
        "failed stdin_body_accepted\n",
        "failed: exit 0 positional_mangled_body_rejected <2.000s>\n",
        "ignored: later i\n",
        "ignored j\n",
        "      1,000.00 ns/iter (+/- 2.00) = 9 MB/s b\n",
        "failed (time limit exceeded) message_file_body_accepted <1.000s>\n",
    };
    for (std::size_t i = 0; i < std::size(results); ++i) {
        ASSERT_TRUE(log->write_result(results[i]));
        expected += lines[i];
        EXPECT_EQ(read(), expected);  // no buffering: in the file before the console shows it
    }
}

TEST_F(LogFileTest, ListingLines) {
    platform::Result<LogFile> log = LogFile::create(path_.string());
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->write_listed(kStdin));
    ASSERT_TRUE(log->write_listed(bench_entry("parse")));
    EXPECT_EQ(read(), "test stdin_body_accepted\nbenchmark parse\n");
}

TEST_F(LogFileTest, ErrorsComeBackAsValues) {
    EXPECT_FALSE(LogFile::create((path_ / "missing" / "log.txt").string()));

    // /dev/full opens but refuses every write, so here the write fails, not the open.
    if (platform::kWindows) GTEST_SKIP() << "no device that is always full";
    platform::Result<LogFile> full = LogFile::create("/dev/full");
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->write_result(completed(kStdin, Passed{})));
}

}  // namespace
}  // namespace runner::testing
