/*
 * Picks a run's shuffle seed: an explicit seed wins, else shuffling takes nanoseconds since 1970
 * from one wall-clock read, else there is none.
 */
#include "runner/selection/shuffle_seed.hpp"

namespace runner {

OrFatal<std::optional<std::uint64_t>> shuffle_seed(const RunOptions& options, const WallClockReader& wall_clock) {
    if (options.shuffle_seed) return options.shuffle_seed;
    if (!options.shuffle) return std::optional<std::uint64_t>{};

    using std::chrono::duration_cast;
    const auto since_epoch = wall_clock().time_since_epoch();
    if (since_epoch < since_epoch.zero()) {
        return FatalError{"Failed to get system time: the system clock is set before 1970-01-01 00:00:00 UTC"};
    }
    // Split into whole seconds and the remainder: 1.5 s after the epoch gives 1 s and 500000000
    // ns, so the seed is 1500000000.
    const auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
    const auto fraction = duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    // Unsigned arithmetic, so a far future wraps instead of overflowing.
    const std::uint64_t nanos =
        static_cast<std::uint64_t>(seconds.count()) * 1'000'000'000ULL + static_cast<std::uint64_t>(fraction.count());
    return std::optional<std::uint64_t>{nanos};
}

}  // namespace runner
