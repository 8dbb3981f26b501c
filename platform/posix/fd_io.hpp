// POSIX: reading and writing whole byte sequences on a descriptor.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform::posix {

Status write_all_fd(int fd, std::string_view bytes);

// The descriptor moved above 0, 1 and 2 when it landed on one of them (they
// were closed): a file or pipe of ours must never pass for a standard
// stream. Close-on-exec either way; -1 (errno set) when it cannot be moved.
int above_standard_streams(int fd);
Status read_to_end_fd(int fd, std::string& out);

}  // namespace platform::posix
