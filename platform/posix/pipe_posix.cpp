/*
 * A pipe end over a POSIX descriptor: move assignment and release hand the descriptor over, close
 * closes it once and marks it kClosed, and reads and writes retry on EINTR, the whole-stream ones
 * through the fd_io helpers. Named pipe servers fail with not_supported here, and a pipe's name
 * serves as its own path.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/pipe.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform {

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
        // This end's own descriptor is closed first, so none is left open when another is moved
        // in.
        close();
        handle_ = other.release();
    }
    return *this;
}

void PipeEnd::close() {
    if (handle_ != kClosed) {
        ::close(static_cast<int>(handle_));
        handle_ = kClosed;
    }
}

std::intptr_t PipeEnd::release() {
    // The caller now owns the descriptor and must close it; this end is left kClosed.
    std::intptr_t handle = handle_;
    handle_ = kClosed;
    return handle;
}

Result<std::size_t> PipeEnd::read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
        // 0 means the writing end is closed and nothing more will come.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return Error::from_errno(errno);
    }
}

Status PipeEnd::read_to_end(std::string& out) { return posix::read_to_end_fd(static_cast<int>(handle_), out); }

Status PipeEnd::write_all(std::string_view bytes) { return posix::write_all_fd(static_cast<int>(handle_), bytes); }

Result<PipeEnd> create_named_pipe_server(std::string_view) {
    return Error::from_code(std::make_error_code(std::errc::not_supported));
}

std::string named_pipe_path(std::string_view name) { return std::string(name); }

}  // namespace platform
