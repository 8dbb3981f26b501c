/*
 * These checks cover how shuffle_seed chooses the seed. A given shuffle_seed wins whether or not
 * shuffle is set, and the clock is then never read. Without a seed and without shuffle, the result
 * is no seed. With shuffle and no seed, the injected reader is called exactly once and the time
 * since 1970 in nanoseconds becomes the seed. A time before 1970 yields a FatalError instead.
 */
#include "runner/selection/shuffle_seed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace {

using namespace std::chrono;
using runner::FatalError;
using runner::RunOptions;

// A clock that counts how often it is read.
struct CountingClock {
    system_clock::time_point now;
    int reads = 0;
    // The reader captures this, so the clock must outlive it, and a test can change now between
    // calls.
    runner::WallClockReader reader() {
        return [this] {
            ++reads;
            return now;
        };
    }
};

RunOptions shuffling(bool shuffle, std::optional<std::uint64_t> seed) {
    RunOptions options;
    options.shuffle = shuffle;
    options.shuffle_seed = seed;
    return options;
}

// A fatal result is recorded as a failure first. std::get then throws bad_variant_access, which
// gtest reports against the test.
std::optional<std::uint64_t> seed_of(const runner::OrFatal<std::optional<std::uint64_t>>& result) {
    EXPECT_TRUE(std::holds_alternative<std::optional<std::uint64_t>>(result));
    return std::get<std::optional<std::uint64_t>>(result);
}

TEST(ShuffleSeed, GivenSeedWinsAndTheClockIsNotRead) {
    CountingClock clock{system_clock::time_point(seconds(-5))};  // would be fatal if read
    for (bool shuffle : {false, true}) {
        EXPECT_EQ(seed_of(runner::shuffle_seed(shuffling(shuffle, 0), clock.reader())), 0u);
        EXPECT_EQ(seed_of(runner::shuffle_seed(shuffling(shuffle, UINT64_MAX), clock.reader())), UINT64_MAX);
    }
    EXPECT_EQ(seed_of(runner::shuffle_seed(shuffling(false, std::nullopt), clock.reader())), std::nullopt);
    EXPECT_EQ(clock.reads, 0);
}

TEST(ShuffleSeed, ShuffleTakesNanosecondsSince1970ReadOnce) {
    // 1'700'000'000 s plus 123'456'789 ns is 1'700'000'000'123'456'789 ns, which is the expected
    // seed.
    CountingClock clock{system_clock::time_point(duration_cast<system_clock::duration>(seconds(1'700'000'000) +
                                                                                     nanoseconds(123'456'789)))};
    EXPECT_EQ(seed_of(runner::shuffle_seed(shuffling(true, std::nullopt), clock.reader())), 1'700'000'000'123'456'789u);
    EXPECT_EQ(clock.reads, 1);

    // The epoch itself is not before 1970: it gives seed 0, not an error.
    clock.now = system_clock::time_point{};
    EXPECT_EQ(seed_of(runner::shuffle_seed(shuffling(true, std::nullopt), clock.reader())), 0u);
}

TEST(ShuffleSeed, ClockBefore1970IsFatal) {
    // Both the smallest step before the epoch and a year earlier must fail.
    for (auto before : {system_clock::duration(-1), duration_cast<system_clock::duration>(-hours(24 * 365))}) {
        CountingClock clock{system_clock::time_point(before)};
        const auto result = runner::shuffle_seed(shuffling(true, std::nullopt), clock.reader());
        ASSERT_TRUE(std::holds_alternative<FatalError>(result));
        // rfind at position 0 equals 0 only when the message begins with that text.
        EXPECT_EQ(std::get<FatalError>(result).message.rfind("Failed to get system time", 0), 0u)
            << std::get<FatalError>(result).message;
    }
}

}  // namespace
