/*
 * Fills one 64-bit value from the kernel's getrandom, retrying interrupted calls and returning any
 * other failure as an errno error.
 */
#include <sys/random.h>

#include <cerrno>

#include "platform/random.hpp"

namespace platform {

Result<std::uint64_t> os_random_u64() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t filled = 0;
    while (filled < sizeof value) {
        ssize_t n = ::getrandom(bytes + filled, sizeof value - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno);
        }
        // A short read only advances the cursor; the next call asks for just the bytes still
        // missing.
        filled += static_cast<std::size_t>(n);
    }
    return value;
}

}  // namespace platform
