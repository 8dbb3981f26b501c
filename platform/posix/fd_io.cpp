#include "platform/posix/fd_io.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::posix {

Status write_all_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Status read_to_end_fd(int fd, std::string& out) {
    // Read straight into the string's spare room: reader threads may run on
    // small stacks, so no large buffer on the stack.
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t filled = out.size();
    for (;;) {
        if (out.size() < filled + kChunk) out.resize(std::max(out.size() * 2, filled + kChunk));
        ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.resize(filled);
            return Error::from_errno(errno);
        }
        if (n == 0) {
            out.resize(filled);
            return {};
        }
        filled += static_cast<std::size_t>(n);
    }
}

}  // namespace platform::posix
