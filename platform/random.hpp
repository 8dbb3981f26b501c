// The operating system's random-number service.
#pragma once

#include <cstdint>

#include "platform/result.hpp"

namespace platform {

Result<std::uint64_t> os_random_u64();

}  // namespace platform
