// A tree that is only "not empty" is tried again until the deadline; any
// other outcome ends the attempts at once.
#include <gtest/gtest.h>

#include <chrono>
#include <system_error>

#include "platform/removal_retry.hpp"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::error_code kNotEmpty = std::make_error_code(std::errc::directory_not_empty);

TEST(RemovalRetry, WhatIsAddedWhileRemovingGoesOnALaterAttempt) {
    struct Row {
        const char* what;
        int not_empty_first;        // attempts that find the tree not empty, then it goes
        std::error_code then;       // the outcome after those
        int attempts;
        std::error_code expected;
    };
    const std::error_code denied = std::make_error_code(std::errc::permission_denied);
    const Row rows[] = {
        {"removed at once", 0, {}, 1, {}},
        {"not empty twice, then removed", 2, {}, 3, {}},
        {"another error is not retried", 0, denied, 1, denied},
        {"not empty, then another error", 1, denied, 2, denied},
    };
    for (const Row& row : rows) {
        int attempts = 0;
        const std::error_code got = platform::remove_while_not_empty(
            [&] { return ++attempts <= row.not_empty_first ? kNotEmpty : row.then; },
            steady_clock::now() + std::chrono::seconds(5), milliseconds(1));
        EXPECT_EQ(attempts, row.attempts) << row.what;
        EXPECT_EQ(got, row.expected) << row.what;
    }
}

TEST(RemovalRetry, ATreeThatStaysNotEmptyIsGivenUpAtTheDeadline) {
    int attempts = 0;
    const std::error_code got = platform::remove_while_not_empty(
        [&] {
            ++attempts;
            return kNotEmpty;
        },
        steady_clock::now() + milliseconds(200), milliseconds(5));
    EXPECT_EQ(got, kNotEmpty);
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 41);  // each attempt but the last is followed by a pause

    // Past the deadline, one attempt still runs.
    attempts = 0;
    (void)platform::remove_while_not_empty(
        [&] {
            ++attempts;
            return kNotEmpty;
        },
        steady_clock::now() - milliseconds(1));
    EXPECT_EQ(attempts, 1);
}

}  // namespace
