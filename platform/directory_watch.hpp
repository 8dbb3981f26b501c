// Waiting for a directory to reach a state, such as holding a number of
// entries, without looking again and again: the system says when an entry
// is added or removed, and only then is the state asked for again.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/result.hpp"

namespace platform {

// Asks reached() at once and after each change of the directory's entries,
// until it holds or the deadline has passed; its last answer.
Result<bool> wait_for_directory(const std::filesystem::path& directory, const std::function<bool()>& reached,
                                std::chrono::steady_clock::time_point deadline);

// Waits until the directory holds at least `count` entries; how many it
// holds then (fewer at the deadline).
Result<std::size_t> wait_for_entries(const std::filesystem::path& directory, std::size_t count,
                                     std::chrono::steady_clock::time_point deadline);

}  // namespace platform
