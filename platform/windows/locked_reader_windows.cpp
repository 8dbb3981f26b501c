// Windows: the reader's shared lock is on the byte append_line_locked locks
// exclusively (platform/windows/append_lock.hpp).
#include <algorithm>

#include "platform/lock_wait.hpp"
#include "platform/locked_reader.hpp"
#include "platform/regular_file.hpp"
#include "platform/windows/append_lock.hpp"
#include "platform/windows/long_path.hpp"
#include "platform/windows/win32.hpp"

namespace fs = std::filesystem;

namespace platform {

using windows::as_handle;
using windows::as_intptr;

Result<std::optional<LockedReader>> LockedReader::open(const fs::path& path, const LockWait& wait) {
    // Backup semantics open a directory too, so that it is refused as one
    // rather than as a denied access. Opening a pipe or a device never waits.
    HANDLE handle = ::CreateFileW(windows::extended_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<LockedReader>();
        return windows::win32_error(code).with_path(path);
    }
    LockedReader reader(as_intptr(handle), path);
    if (Status regular = require_regular_file(as_intptr(handle), path); !regular) return std::move(regular).error();
    Status locked = wait_for_lock([handle] { return windows::try_append_lock(handle, false); }, wait, path);
    if (!locked) return std::move(locked).error();
    return std::optional<LockedReader>(std::move(reader));
}

Result<std::size_t> LockedReader::read(char* into, std::size_t size) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(as_handle(handle_), into, chunk, &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF) return std::size_t{0};
        return windows::win32_error(code).with_path(path_);
    }
    return static_cast<std::size_t>(got);
}

void LockedReader::close() {
    if (handle_ == -1) return;
    // Released at once: the system may take its time over the locks of a
    // closed handle, and an appender would wait for them.
    windows::release_append_lock(as_handle(handle_));
    ::CloseHandle(as_handle(handle_));
    handle_ = -1;
}

}  // namespace platform
