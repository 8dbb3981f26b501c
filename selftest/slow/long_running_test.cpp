// The real long-running limit: a case that runs past 60 seconds is announced
// once. Slow by nature, so it carries the "slow" label and stays out of the
// default test run.
#include <gtest/gtest.h>

#include "selftest/e2e/exe_run.hpp"

namespace {

TEST(LongRunningLimitTest, ACaseRunningPastSixtySecondsIsAnnouncedExactlyOnce) {
    e2e::ExeRun run = e2e::run_exe("registry_fixture", {"--test-threads", "2", "--exact", "sleeps", "passes"},
                                   {{"FIXTURE_SLEEP_MS", "61500"}});
    EXPECT_EQ(run.code, 0u);
    const std::string notice_text = "test sleeps has been running for over 60 seconds\n";
    std::size_t notice = run.out.find(notice_text);
    ASSERT_NE(notice, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("has been running", notice + notice_text.size()), std::string::npos) << run.out;
    EXPECT_LT(notice, run.out.find("test sleeps ... ok"));
}

}  // namespace
