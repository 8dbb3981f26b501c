// The suite under a file size limit (ulimit -f): a report or log file that
// reaches it is an I/O error like any other, with cases still running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/common/noted_processes.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/e2e/redirected_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

TEST(FileSizeLimitE2eTest, AReportOrLogPastTheLimitIsAnIoErrorAndNothingIsLeft) {
    if (platform::kWindows) GTEST_SKIP() << "a file size limit (ulimit -f) is a POSIX resource limit";
    intake::TempDirHandle files = std::move(intake::make_temp_dir()).value();
    const fs::path report = files.path() / "report.txt";
    const std::string log = platform::utf8_of(files.path() / "run.log");
    // The report is appended to a file 17 bytes short of the limit (one
    // block of 512 bytes, as a POSIX shell counts them): the run header
    // "\nrunning 3 tests\n" fills it, and the first result, that of the
    // positional case, which fails once the other two cases hold their homes
    // and nimbrels, finds it full. With a limit of 0, the log
    // file takes no byte at all.
    const std::string filler(512 - 17, '.');
    ASSERT_TRUE(platform::write_file(report, filler).ok());
    struct Row {
        const char* what;
        const char* shell;  // with the suite as "$0"
        std::vector<std::string> args;
        std::string err_lead;
        // Nimbrels and helpers that linger when the suite ends, none when
        // they cannot note themselves: the notes are files, past a limit of 0.
        std::size_t lingering;
    };
    std::vector<Row> rows{{"a redirected report", "ulimit -f 1 && exec \"$0\" \"$@\" >>", {}, "", 4}};
#if !defined(__SANITIZE_THREAD__)
    // The thread sanitizer's runtime writes a file of its own before main(),
    // which a limit of 0 refuses with SIGXFSZ.
    rows.push_back({"a log file", "ulimit -f 0 && exec \"$0\" \"$@\"", {"--logfile", log}, "warning: `--logfile` is deprecated", 0});
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        intake::TempDirHandle temp = std::move(intake::make_temp_dir()).value();
        intake::TempDirHandle pids = std::move(intake::make_temp_dir()).value();
        platform::EnvOverrides env = e2e::temp_dir_env(temp.path());
        env.emplace_back("TESTRUN_BIN_EXE_nimbrel", e2e::bin("fake_nimbrel"));
        env.emplace_back("FAKE_NIMBREL_MODE", "linger-unless-positional");
        env.emplace_back("FAKE_NIMBREL_PIDS", platform::utf8_of(pids.path()));
        // The positional case fails once the other two hold their nimbrels and helpers.
        if (row.lingering > 0) env.emplace_back("FAKE_NIMBREL_AWAIT", std::to_string(row.lingering));
        env.emplace_back("TSAN_OPTIONS", platform::get_env("TSAN_OPTIONS").value_or("") + " report_thread_leaks=0");
        std::string shell = row.shell;
        if (row.args.empty()) shell += e2e::shell_word(platform::utf8_of(report));
        std::vector<std::string> args{"-c", shell, e2e::bin("new_alarm_intake"), "--test-threads", "3"};
        args.insert(args.end(), row.args.begin(), row.args.end());

        e2e::ExeRun run = e2e::run_program(platform::path_from_utf8("/bin/sh"), args, env);
        EXPECT_EQ(run.code, 101u) << run.err;
        EXPECT_TRUE(e2e::is_os_error(run.err, row.err_lead + "error: io error when listing tests: ", "Other", "\n"));
        EXPECT_TRUE(fs::is_empty(temp.path())) << "a home is left";
        EXPECT_EQ(platform::directory_entries(pids.path()).value().size(), row.lingering) << "processes that lingered";
        EXPECT_EQ(selftest::noted_still_running(pids.path(), std::chrono::seconds(5)), std::vector<std::uint64_t>{})
            << "nimbrels that still run";
    }
    EXPECT_EQ(e2e::read_text(report), filler + "\nrunning 3 tests\n");
}

}  // namespace
