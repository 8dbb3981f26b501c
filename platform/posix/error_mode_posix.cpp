// POSIX: no error dialogs to turn off.
#include "platform/error_mode.hpp"

namespace platform {

void quiet_error_dialogs() {}

std::uint32_t error_mode_flags() { return 0; }

}  // namespace platform
