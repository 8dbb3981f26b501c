/*
 * On POSIX every lookup of a system function by name answers null.
 */
#include "platform/system_function.hpp"

namespace platform {

void* system_function(const char*) { return nullptr; }

}  // namespace platform
