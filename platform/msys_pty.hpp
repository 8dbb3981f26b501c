// The pseudo-terminals of msys and cygwin terminal emulators (mintty) reach
// a Windows program as named pipes; only the pipe's name tells them apart
// from a plain pipe. Pure text work, built and tested on every platform.
#pragma once

#include <string_view>

namespace platform {

// True for the name of any pipe of such a pseudo-terminal:
// \msys-<hex>-pty<N>-<role> or \cygwin-<hex>-pty<N>-<role>, whatever the
// role (to-master, from-master, to-master-nat, ...). The name is UTF-8, as
// the system reports it, without the \Device\NamedPipe prefix.
bool is_msys_pty_pipe_name(std::string_view name);

}  // namespace platform
