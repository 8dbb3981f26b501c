// The pseudo-terminals of msys and cygwin terminal emulators (mintty) reach
// a Windows program as named pipes; only the pipe's name tells them apart
// from a plain pipe. Pure text work, built and tested on every platform.
#pragma once

#include <string_view>

namespace platform {

// True for a pipe name such as \msys-1888ae32e00d56aa-pty0-to-master or
// \cygwin-e022582115c10879-pty4-from-master (UTF-8, as the system reports
// it, without the \Device\NamedPipe prefix).
bool is_msys_pty_pipe_name(std::string_view name);

}  // namespace platform
