// The portable part of a started child: what it is made of.
#include <utility>

#include "platform/process.hpp"

namespace platform {

Child::Child(std::intptr_t process, std::intptr_t group, PipeEnd stdin_write, PipeEnd stdout_read, PipeEnd stderr_read)
    : process_(process),
      group_(group),
      stdin_(std::move(stdin_write)),
      stdout_(std::move(stdout_read)),
      stderr_(std::move(stderr_read)) {}

}  // namespace platform
