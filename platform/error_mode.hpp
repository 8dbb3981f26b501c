// The system's error dialogs. On Windows a crashing program, or one that
// misses a library, gets a dialog box that waits for a click, and a run
// waiting for that child waits with it: the error mode turns those boxes
// off, so that such a program ends at once with an exit code. Children
// inherit the mode. Other systems show no such boxes.
#pragma once

#include <cstdint>

namespace platform {

// Turns the dialogs off for this process and the children it starts from
// now on. Called once at start-up.
void quiet_error_dialogs();

// The error mode this process runs with (Windows' flags; 0 elsewhere), for
// a test to see what a process set or inherited.
std::uint32_t error_mode_flags();

}  // namespace platform
