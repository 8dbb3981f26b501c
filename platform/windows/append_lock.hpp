// Windows: where the lock of a file of lines sits. Windows locks are
// mandatory: a lock on the data would stop plain readers too, so appenders
// (exclusive) and locking readers (shared) lock one byte far past any real
// end instead.
#pragma once

#include "platform/windows/win32.hpp"

namespace platform::windows {

inline OVERLAPPED append_lock_byte() {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFFu;
    at.OffsetHigh = 0x7FFFFFFFu;
    return at;
}

// One attempt at the lock: true when taken, false when another handle holds it.
inline Result<bool> try_append_lock(HANDLE file, bool exclusive) {
    OVERLAPPED at = append_lock_byte();
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(file, flags, 0, 1, 0, &at)) return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return false;
    return win32_error(code);
}

inline void release_append_lock(HANDLE file) {
    OVERLAPPED at = append_lock_byte();
    ::UnlockFileEx(file, 0, 1, 0, &at);
}

}  // namespace platform::windows
