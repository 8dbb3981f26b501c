// The portable half of waiting for a directory: counting its entries.
#include "platform/directory_watch.hpp"

#include "platform/fs.hpp"

namespace platform {

// Counts the entries anew each time wait_for_directory asks, and returns the count from the last
// listing.
Result<std::size_t> wait_for_entries(const std::filesystem::path& directory, std::size_t count,
                                     std::chrono::steady_clock::time_point deadline) {
    std::size_t held = 0;
    std::optional<Error> failure;
    // A failed listing returns true, so the wait stops at once; the lambda can only answer yes or
    // no, so the error is kept in failure.
    auto enough = [&] {
        Result<std::vector<std::filesystem::path>> entries = directory_entries(directory);
        if (!entries) {
            failure = entries.error();
            return true;
        }
        held = entries->size();
        return held >= count;
    };
    Result<bool> waited = wait_for_directory(directory, enough, deadline);
    if (!waited) return waited.error();
    // The wait itself succeeds when a listing failed, so this check returns the listing's error in
    // place of a count.
    if (failure) return *failure;
    // With count 5 and 3 entries when the deadline passes, this is 3.
    return held;
}

}  // namespace platform
