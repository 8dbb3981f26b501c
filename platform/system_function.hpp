// Functions of the operating system that some of its versions lack, found
// by name while the program runs.
#pragma once

namespace platform {

// The address of the system's function of that name; null where this
// system has none. Windows: kernel32, then KernelBase (Windows 10 1607 and
// Server 2016 export some newer functions, such as SetThreadDescription,
// only there). POSIX: nothing is looked up this way, always null.
void* system_function(const char* name);

}  // namespace platform
