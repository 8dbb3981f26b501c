#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/console.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform {

Status write_std(StdStream stream, std::string_view bytes) {
    return posix::write_all_fd(stream == StdStream::Output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

void write_std_raw(StdStream stream, std::string_view bytes) noexcept {
    const int fd = stream == StdStream::Output ? STDOUT_FILENO : STDERR_FILENO;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Nothing is held back: every byte is written as it comes.
Status flush_std(StdStream) { return {}; }

void finish_std_streams() {}

Result<std::string> read_std_input(std::size_t limit) {
    std::string bytes;
    if (Status read = posix::read_to_end_fd(STDIN_FILENO, bytes, limit); !read) return Error(read.error());
    return bytes;
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::optional<std::size_t> available_parallelism() {
    // The CPU affinity set is what this process may really use (taskset,
    // cgroups, container limits), not the machine's processor count.
    for (std::size_t cpus = 1024; cpus <= 1024 * 64; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (::sched_getaffinity(0, size, set) == 0) {
            int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            if (count > 0) return static_cast<std::size_t>(count);
            break;
        }
        int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) break;  // EINVAL: the set was too small for this kernel
    }
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) return static_cast<std::size_t>(online);
    return std::nullopt;
}

}  // namespace platform
