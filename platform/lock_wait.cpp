/*
 * Retries a caller's non-blocking lock attempt, pausing longer each time, until it locks, reports
 * an error, or the wait's limit has passed.
 */
#include "platform/lock_wait.hpp"

#include <algorithm>
#include <string>
#include <thread>

namespace platform {

Status wait_for_lock(const std::function<Result<bool>()>& try_lock, const LockWait& wait,
                     const std::filesystem::path& path) {
    using namespace std::chrono;
    const auto give_up = steady_clock::now() + wait.limit;
    // Short first: a line is written in well under a millisecond, and the
    // lock is then free again.
    auto pause = microseconds(100);
    // waiting is false only on the first pass, so on_wait runs at most once: after the first
    // refusal and before any pause.
    for (bool waiting = false;; waiting = true) {
        Result<bool> locked = try_lock();
        if (!locked) return Error(std::move(locked).error()).with_path(path);
        if (*locked) return {};
        if (!waiting && wait.on_wait) wait.on_wait();
        const auto now = steady_clock::now();
        if (now >= give_up) {
            return Error{std::make_error_code(std::errc::timed_out),
                         "the file stayed locked for " +
                             std::to_string(duration_cast<milliseconds>(wait.limit).count()) + " ms",
                         path};
        }
        // The pause is cut to the time left, so the last try lands at the deadline.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, give_up - now));
        // Doubles from 100 µs (200, 400, … 25.6 ms), then stays at 50 ms.
        pause = std::min<microseconds>(pause * 2, milliseconds(50));
    }
}

}  // namespace platform
