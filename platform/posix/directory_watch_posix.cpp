// POSIX (Linux): a directory's changes through inotify.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/directory_watch.hpp"

namespace platform {

// Answers whether reached() holds by the deadline, asking again only after an entry is created,
// deleted or moved in or out of the directory.
Result<bool> wait_for_directory(const std::filesystem::path& directory, const std::function<bool()>& reached,
                                std::chrono::steady_clock::time_point deadline) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) return Error::from_errno(errno).with_path(directory);
    // Watched before the first question, so that no change falls between.
    if (::inotify_add_watch(watch, directory.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        const int error = errno;
        ::close(watch);
        return Error::from_errno(error).with_path(directory);
    }
    bool done = reached();
    while (!done) {
        // Rounded up, so a wait under a millisecond still sleeps 1 ms instead of spinning; zero or
        // less means the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd changed{watch, POLLIN, 0};
        // Capped at 60 s so the cast to int cannot overflow; after a timeout the loop works out
        // what is left. EINTR simply starts another round.
        const int r = ::poll(&changed, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
        if (r < 0 && errno != EINTR) {
            const int error = errno;
            ::close(watch);
            return Error::from_errno(error).with_path(directory);
        }
        if (r > 0) {
            alignas(inotify_event) char events[4096];
            // Events are drained and dropped, since only the fact of a change matters; the
            // descriptor is non-blocking, so read stops once nothing is left.
            while (::read(watch, events, sizeof events) > 0) {
            }
            done = reached();
        }
    }
    ::close(watch);
    // Asked once more after the deadline, so a change that lands at the very end still counts.
    return done || reached();
}

}  // namespace platform
