// The processes that fake nimbrels note in a directory (a file per process,
// named by its id): waiting for them to be noted, and for them to end.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory_watch.hpp"
#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/path_text.hpp"

namespace selftest {

// How many processes have noted themselves once `count` have, or the
// deadline has passed.
inline std::size_t await_noted(const std::filesystem::path& pids, std::size_t count,
                               std::chrono::steady_clock::duration within) {
    return platform::wait_for_entries(pids, count, std::chrono::steady_clock::now() + within).value_or(0);
}

// The noted processes that have not ended within the grace, which the
// whole set shares: a killed process takes a moment to go.
inline std::vector<std::uint64_t> noted_still_running(const std::filesystem::path& pids,
                                                      std::chrono::steady_clock::duration grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    std::vector<std::uint64_t> running;
    const std::vector<std::filesystem::path> notes = platform::directory_entries(pids).value_or(std::vector<std::filesystem::path>{});
    for (const std::filesystem::path& note : notes) {
        const std::uint64_t pid = std::stoull(platform::utf8_of(note.filename()));
        if (!platform::wait_for_process_end(pid, deadline)) running.push_back(pid);
    }
    return running;
}

}  // namespace selftest
