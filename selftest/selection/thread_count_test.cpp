/*
 * These checks cover thread_count, which chooses the worker count in this order: the test_threads
 * option, then the TESTRUN_TEST_THREADS variable read from the given environment, then the
 * processor count, and 1 when that count is missing or zero. The variable is parsed only when the
 * option is absent. A value that is not a positive integer yields a FatalError with a fixed
 * message quoting it.
 */
#include "runner/selection/thread_count.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using runner::FatalError;
using runner::MapEnvironment;
using runner::RunOptions;

RunOptions with_threads(std::optional<std::uint64_t> threads) {
    RunOptions options;
    options.test_threads = threads;
    return options;
}

MapEnvironment threads_variable(std::string value) { return MapEnvironment{{"TESTRUN_TEST_THREADS", value}}; }

// A fatal result is added as a failure and read as 0, which no expectation uses.
std::size_t count_of(const runner::OrFatal<std::size_t>& result) {
    if (const auto* error = std::get_if<FatalError>(&result)) ADD_FAILURE() << error->message;
    return std::holds_alternative<std::size_t>(result) ? std::get<std::size_t>(result) : 0;
}

TEST(ThreadCount, OptionThenVariableThenProcessorsThenOne) {
    // The option wins even over a variable that would be fatal.
    EXPECT_EQ(count_of(runner::thread_count(with_threads(3), threads_variable("0"), 8)), 3u);
    EXPECT_EQ(count_of(runner::thread_count(with_threads(2), threads_variable("junk"), 8)), 2u);
    EXPECT_EQ(count_of(runner::thread_count(with_threads(std::nullopt), threads_variable("5"), 8)), 5u);
    // A leading "+" is accepted, but "+0" is still rejected because it is zero.
    EXPECT_EQ(count_of(runner::thread_count(with_threads(std::nullopt), threads_variable("+4"), 8)), 4u);
    EXPECT_EQ(count_of(runner::thread_count(with_threads(std::nullopt), MapEnvironment{}, 8)), 8u);
    EXPECT_EQ(count_of(runner::thread_count(with_threads(std::nullopt), MapEnvironment{}, std::nullopt)), 1u);
    EXPECT_EQ(count_of(runner::thread_count(with_threads(std::nullopt), MapEnvironment{}, 0)), 1u);
}

TEST(ThreadCount, VariableThatIsNotAPositiveIntegerIsFatal) {
    // Besides zero, an empty value, a sign alone, a trailing space, words, and 2^64, one past the
    // largest uint64, are all rejected.
    for (const std::string value : {"0", "+0", "", "-1", "+", "2 ", "four", "18446744073709551616"}) {
        const auto result = runner::thread_count(with_threads(std::nullopt), threads_variable(value), 8);
        ASSERT_TRUE(std::holds_alternative<FatalError>(result)) << value;
        EXPECT_EQ(std::get<FatalError>(result).message,
                  "TESTRUN_TEST_THREADS is `" + value + "`, should be a positive integer.");
    }
}

}  // namespace
