// Waiting for a file lock with a bound: the systems' blocking lock calls
// wait without one. Private to the platform layer.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/locked_reader.hpp"
#include "platform/result.hpp"

namespace platform {

// Calls try_lock (true: locked, false: held by another) until it locks,
// pausing a little longer each time, up to wait.limit; then a TimedOut
// error naming the path.
Status wait_for_lock(const std::function<Result<bool>()>& try_lock, const LockWait& wait,
                     const std::filesystem::path& path);

}  // namespace platform
