// POSIX: reading and writing whole byte sequences on a descriptor.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform::posix {

Status write_all_fd(int fd, std::string_view bytes);
// Reads until end of input, or until `limit` bytes have arrived, and appends
// what it read to out.
Status read_to_end_fd(int fd, std::string& out, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace platform::posix
