// POSIX: reading and writing whole byte sequences on a descriptor.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform::posix {

Status write_all_fd(int fd, std::string_view bytes);
Status read_to_end_fd(int fd, std::string& out);

}  // namespace platform::posix
