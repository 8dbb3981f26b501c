// The steps of append_line_locked (platform/fs.hpp) inside the lock: the
// order of them is the same everywhere, the steps are each system's.
// Private to the platform layer.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fs.hpp"
#include "platform/result.hpp"

namespace platform::line_append {

// Where the appended line goes: the file's length, and whether its last
// byte ends a line (true for an empty file). The file is left positioned
// at its end.
struct FileEnd {
    std::uint64_t length = 0;
    bool ends_a_line = true;
};
Result<FileEnd> file_end(std::intptr_t file);
// Flushes the file's bytes to the storage device.
Status sync(std::intptr_t file);
// Cuts the file back to `length` bytes.
Status cut_back(std::intptr_t file, std::uint64_t length);

// On a file that is open for writing and locked against other appenders:
// the line after a line feed of its own when the file ends in a partial
// line, written with one call of `write`, synced; on any failure the file is
// cut back to its length before.
Status append_under_lock(std::intptr_t file, std::string_view line, const FileWrite& write);

}  // namespace platform::line_append
