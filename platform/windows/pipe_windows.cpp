// Windows: pipe ends are handles.
#include "platform/pipe.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

using windows::as_handle;

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.release();
    }
    return *this;
}

void PipeEnd::close() {
    if (handle_ != kClosed) {
        ::CloseHandle(as_handle(handle_));
        handle_ = kClosed;
    }
}

std::intptr_t PipeEnd::release() {
    std::intptr_t handle = handle_;
    handle_ = kClosed;
    return handle;
}

Result<std::size_t> PipeEnd::read(char* buffer, std::size_t size) {
    for (;;) {
        DWORD got = 0;
        DWORD room = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        if (!::ReadFile(as_handle(handle_), buffer, room, &got, nullptr)) {
            DWORD code = ::GetLastError();
            if (code == ERROR_BROKEN_PIPE) return std::size_t{0};  // every writer has gone
            return windows::win32_error(code);
        }
        // An empty read on a pipe is a writer's zero-byte write, not the end.
        if (got > 0 || size == 0) return static_cast<std::size_t>(got);
    }
}

Status PipeEnd::read_to_end(std::string& out) { return windows::read_to_end_handle(as_handle(handle_), out); }

Status PipeEnd::write_all(std::string_view bytes) { return windows::write_all_handle(as_handle(handle_), bytes); }

}  // namespace platform
