// Windows: random bytes from the system's preferred generator.
#include "platform/random.hpp"
#include "platform/windows/win32.hpp"

#include <cstdio>

namespace platform {

Result<std::uint64_t> os_random_u64() {
    std::uint64_t value = 0;
    // A null algorithm handle with the system-preferred flag lets the system pick its generator;
    // it fills all eight bytes of value.
    NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Negative NTSTATUS values are errors.
    if (status < 0) {
        char text[64];
        // The status prints as eight hex digits and fits within the 64-byte message buffer.
        std::snprintf(text, sizeof text, "BCryptGenRandom failed with status 0x%08lx",
                      static_cast<unsigned long>(status));
        return Error{std::make_error_code(std::errc::io_error), text, {}};
    }
    return value;
}

}  // namespace platform
