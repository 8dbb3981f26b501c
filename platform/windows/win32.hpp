// Windows: the one header that includes <windows.h>, and the helpers every
// Windows source of the platform layer shares.
//
// Text crosses this layer's edge as UTF-8 and is UTF-16 inside; only the W
// functions of the API are called.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they build on.
#include <bcrypt.h>
#include <shellapi.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform::windows {

// Text as the layer hands it out (UTF-8, or WTF-8 where the system's text
// is not valid UTF-16: unicode/wtf8.hpp) to UTF-16 and back. The way there
// and back keeps every UTF-16 string as it was, lone surrogates included.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// A Win32 error code as an Error (system category: Win32 codes).
Error win32_error(DWORD code);
// The calling thread's last Win32 error.
Error last_error();

// Closes a handle when dropped.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset(HANDLE handle = nullptr) {
        if (valid()) ::CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// Our handles travel through std::intptr_t fields of the portable headers.
inline HANDLE as_handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
inline std::intptr_t as_intptr(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Writes every byte to a file or pipe handle.
Status write_all_handle(HANDLE handle, std::string_view bytes);
// Reads a file or pipe handle to its end (a pipe whose writers are gone ends
// it), or until `limit` bytes have arrived, and appends what it read to out.
Status read_to_end_handle(HANDLE handle, std::string& out, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace platform::windows
