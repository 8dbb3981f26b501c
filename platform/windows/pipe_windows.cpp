// Windows: pipe ends are handles.
#include "platform/pipe.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

using windows::as_handle;

// Self-assignment is skipped: close() would otherwise close the very handle that release() then
// hands back.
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

// The caller takes the handle and must close it; this end is left marked closed, so a later
// close() does nothing to it.
std::intptr_t PipeEnd::release() {
    std::intptr_t handle = handle_;
    handle_ = kClosed;
    return handle;
}

Result<std::size_t> PipeEnd::read(char* buffer, std::size_t size) {
    for (;;) {
        DWORD got = 0;
        // A request above MAXDWORD is cut to MAXDWORD bytes, so the caller gets a short count and
        // reads again.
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

// The name goes under the local pipe namespace unchanged, so "x" becomes \\.\pipe\x.
std::string named_pipe_path(std::string_view name) { return "\\\\.\\pipe\\" + std::string(name); }

Result<PipeEnd> create_named_pipe_server(std::string_view name) {
    std::wstring path = windows::wide_from_utf8(named_pipe_path(name));
    // FILE_FLAG_FIRST_PIPE_INSTANCE makes this fail when a pipe of that name already exists. With
    // one instance allowed, only one client can connect, and it may only write, since the server
    // end only reads. Each direction has a 64 KiB buffer.
    HANDLE server = ::CreateNamedPipeW(path.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 64 * 1024, 64 * 1024, 0,
                                       nullptr);
    if (server == INVALID_HANDLE_VALUE) return windows::last_error();
    return PipeEnd(windows::as_intptr(server));
}

}  // namespace platform
