/*
 * Helpers over raw descriptors: a huge-page hint for large buffers, moving a fresh descriptor off
 * 0, 1 and 2, writing a whole byte sequence, and reading to end of input or to a byte limit. The
 * write and read loops retry on EINTR, and other failures come back as an Error built from errno.
 * read_to_end_fd gathers through ReadBlocks and moves what it gathered into out on each of its
 * three ways out, errors included.
 */
#include "platform/posix/fd_io.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/read_blocks.hpp"

namespace platform {

void advise_huge_pages(char* data, std::size_t size) {
    // Buffers under 4 MiB are left alone.
    constexpr std::size_t kHugePagesFrom = 4 * 1024 * 1024;
    if (size < kHugePagesFrom) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Only whole pages inside the buffer are advised: begin rounds the start up and end rounds the
    // end down. With 4096-byte pages, data at 0x1010 and size 0x400000 give begin 0x2000 and end
    // 0x401000.
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

namespace posix {

int above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    // F_DUPFD_CLOEXEC takes the lowest free descriptor at 3 or above. The original is closed
    // whether or not that worked, and errno is put back after close so the caller sees the dup's
    // error.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

Status write_all_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno);
        }
        // After a short write the rest stays in bytes for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Status read_to_end_fd(int fd, std::string& out, std::size_t limit) {
    ReadBlocks blocks;
    for (std::size_t left = limit;;) {
        if (left == 0) {
            blocks.move_into(out);
            return {};
        }
        char* room = blocks.room();
        // Never asks for more than left, so no more than limit bytes are read; a limit of 0
        // returns at once with nothing read.
        ssize_t n = ::read(fd, room, std::min(blocks.room_size(), left));
        if (n < 0) {
            if (errno == EINTR) continue;
            // What arrived before the error is kept.
            int error = errno;
            blocks.move_into(out);
            return Error::from_errno(error);
        }
        if (n == 0) {
            blocks.move_into(out);
            return {};
        }
        blocks.took(static_cast<std::size_t>(n));
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace posix

}  // namespace platform
