// POSIX: the reader's shared lock is flock's, the lock append_line_locked
// takes exclusively.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/lock_wait.hpp"
#include "platform/locked_reader.hpp"
#include "platform/posix/fd_io.hpp"
#include "platform/regular_file.hpp"

namespace fs = std::filesystem;

namespace platform {

Result<std::optional<LockedReader>> LockedReader::open(const fs::path& path, const LockWait& wait) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer; O_NOCTTY: a terminal named as the file must not become ours.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) fd = posix::above_standard_streams(fd);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<LockedReader>();
        return Error::from_errno(errno).with_path(path);
    }
    LockedReader reader(fd, path);
    if (Status regular = require_regular_file(fd, path); !regular) return std::move(regular).error();
    Status locked = wait_for_lock(
        [fd]() -> Result<bool> {
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
            if (errno == EWOULDBLOCK || errno == EINTR) return false;
            return Error::from_errno(errno);
        },
        wait, path);
    if (!locked) return std::move(locked).error();
    return std::optional<LockedReader>(std::move(reader));
}

Result<std::size_t> LockedReader::read(char* into, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(static_cast<int>(handle_), into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Error::from_errno(errno).with_path(path_);
    return static_cast<std::size_t>(n);
}

void LockedReader::close() {
    // Closing the descriptor releases the lock.
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace platform
