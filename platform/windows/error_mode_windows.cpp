// Windows: the process's error mode, which children inherit.
#include "platform/error_mode.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

void quiet_error_dialogs() {
    // No box for a critical error (a missing library, a drive not ready)
    // nor for a crash; flags set by whoever started us stay.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

std::uint32_t error_mode_flags() { return ::GetErrorMode(); }

}  // namespace platform
