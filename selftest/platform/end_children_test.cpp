// Ending several children within one budget: no child's wait comes before
// every child has been told to end, and all waits share one deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/end_children.hpp"

namespace {

TEST(EndChildrenTest, AllAreEndedBeforeAnyIsWaitedForAndTheWaitsShareOneDeadline) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    std::vector<std::string> events;
    std::vector<Clock::time_point> waited_until;
    platform::end_all_then_wait(
        std::vector<int>{1, 2, 3}, deadline, [&](int child) { events.push_back("end " + std::to_string(child)); },
        [&](int child, Clock::time_point until) {
            events.push_back("wait " + std::to_string(child));
            waited_until.push_back(until);
        });
    EXPECT_EQ(events, (std::vector<std::string>{"end 1", "end 2", "end 3", "wait 1", "wait 2", "wait 3"}));
    EXPECT_EQ(waited_until, std::vector<Clock::time_point>(3, deadline));
}

}  // namespace
