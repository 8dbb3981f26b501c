// A file of lines read while its appenders (append_line_locked,
// platform/fs.hpp) wait: a reader never sees a line half written.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/result.hpp"

namespace platform {

// How long a lock is waited for. Appenders hold theirs for one line, so a
// longer wait means a stuck process, which must not stop this one for good.
struct LockWait {
    std::chrono::milliseconds limit = std::chrono::seconds(30);
    // Called once if another process holds the lock, as the wait begins
    // (a test's barrier).
    std::function<void()> on_wait = {};
};

class LockedReader {
public:
    // Opens the file without blocking on whatever the path names (a FIFO
    // never opened for writing, a device), refuses anything that is not a
    // regular file with an error that says what it is, then takes a shared
    // lock: an appender that holds the file finishes its line first. Nothing
    // when there is no file at the path.
    static Result<std::optional<LockedReader>> open(const std::filesystem::path& path, const LockWait& wait = {});
    static Result<std::optional<LockedReader>> open(const std::string&, const LockWait& = {}) = delete;

    LockedReader(LockedReader&& other) noexcept;
    LockedReader& operator=(LockedReader&& other) noexcept;
    LockedReader(const LockedReader&) = delete;
    LockedReader& operator=(const LockedReader&) = delete;
    // Releases the lock and closes the file.
    ~LockedReader();

    // Up to `size` bytes from where the last read ended; 0 at the end.
    Result<std::size_t> read(char* into, std::size_t size);

private:
    LockedReader(std::intptr_t handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    void close();
    std::intptr_t handle_;
    std::filesystem::path path_;
};

}  // namespace platform
