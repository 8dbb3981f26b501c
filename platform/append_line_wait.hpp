// append_line_locked with a wait of the caller's own: a limit other than
// LockWait's default, or a barrier that a test holds until the appender has
// found the lock taken.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/fs.hpp"
#include "platform/locked_reader.hpp"

namespace platform {

Status append_line_locked(const std::filesystem::path& path, std::string_view line, const FileWrite& write,
                          const LockWait& wait);
Status append_line_locked(const std::string&, std::string_view, const FileWrite&, const LockWait&) = delete;

}  // namespace platform
