// POSIX: reading and writing whole byte sequences on a descriptor.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform::posix {

Status write_all_fd(int fd, std::string_view bytes);

// The descriptor moved above 0, 1 and 2 when it landed on one of them (they
// were closed): a file or pipe of ours must never pass for a standard
// stream. Close-on-exec either way; -1 (errno set) when it cannot be moved.
int above_standard_streams(int fd);

// Reads until end of input, or until `limit` bytes have arrived, and appends
// what it read to out.
Status read_to_end_fd(int fd, std::string& out, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace platform::posix
