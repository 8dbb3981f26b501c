// Files that are read or written as stores of lines must be regular files:
// a FIFO or a device would block, never end, or take the bytes nowhere.
// Private to the platform layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// "not a regular file but <what>", naming the path.
Error not_a_regular_file(const std::filesystem::path& path, std::string_view what);

// Success when the open file (a native handle) is a regular file; else the
// error above, saying what it is.
Status require_regular_file(std::intptr_t file, const std::filesystem::path& path);

}  // namespace platform
