// The real long-running limit: a case that runs past 60 seconds is announced
// once. Slow by nature, so it carries the "slow" label and stays out of the
// default test run.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/e2e/redirected_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

TEST(LongRunningLimitTest, ACaseRunningPastSixtySecondsIsAnnouncedExactlyOnce) {
    // The sleeping case ends a second after the notice is in the runner's
    // output, which it watches: no margin that a busy machine could eat.
    intake::TempDirHandle dir = std::move(intake::make_temp_dir()).value();
    const std::filesystem::path output = dir.path() / "output";
    ASSERT_TRUE(platform::write_file(output, "").ok());
    e2e::ExeRun run = e2e::run_exe_with_stdout_to(
        platform::utf8_of(output), "registry_fixture", {"--test-threads", "2", "--exact", "sleeps", "passes"},
        {{"FIXTURE_NOTICE_FILE", platform::utf8_of(output)}, {"FIXTURE_SLEEP_MS", "1000"}});
    const std::string out = e2e::read_text(output);
    EXPECT_EQ(run.code, 0u) << out;
    const std::string notice_text = "test sleeps has been running for over 60 seconds\n";
    std::size_t notice = out.find(notice_text);
    ASSERT_NE(notice, std::string::npos) << out;
    EXPECT_EQ(out.find("has been running", notice + notice_text.size()), std::string::npos) << out;
    EXPECT_LT(notice, out.find("test sleeps ... ok"));
}

}  // namespace
