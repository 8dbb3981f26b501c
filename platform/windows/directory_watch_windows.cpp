// Windows: a directory's changes through a change notification.
#include <algorithm>
#include <cstdint>

#include "platform/directory_watch.hpp"
#include "platform/windows/long_path.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

// Returns true once reached() holds and false when the deadline passes first. It returns an error
// when the notification cannot be set up, waited on or re-armed, and the handle is closed on every
// path out.
Result<bool> wait_for_directory(const std::filesystem::path& directory, const std::function<bool()>& reached,
                                std::chrono::steady_clock::time_point deadline) {
    // Watched before the first question, so that no change falls between.
    HANDLE change = ::FindFirstChangeNotificationW(windows::extended_path(directory).c_str(), FALSE,
                                                   FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    if (change == INVALID_HANDLE_VALUE) return windows::last_error().with_path(directory);
    bool done = reached();
    while (!done) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Each wait is capped at 60 000 ms, so a distant deadline is taken in rounds: 150 s left
        // waits 60 s, then 60 s, then 30 s. The ceiling above turns 0.4 ms left into a 1 ms wait
        // rather than 0.
        const DWORD waited = ::WaitForSingleObject(change, static_cast<DWORD>(std::min<std::int64_t>(left.count(), 60'000)));
        if (waited == WAIT_FAILED) {
            Error error = windows::last_error().with_path(directory);
            ::FindCloseChangeNotification(change);
            return error;
        }
        if (waited == WAIT_OBJECT_0) {
            // Armed again before the question, so that no change falls between.
            if (!::FindNextChangeNotification(change)) {
                Error error = windows::last_error().with_path(directory);
                ::FindCloseChangeNotification(change);
                return error;
            }
            done = reached();
        }
    }
    ::FindCloseChangeNotification(change);
    // One last question after the deadline, so a state reached after the final check still counts.
    return done || reached();
}

}  // namespace platform
