// Calls of exit() and quick_exit() (std::exit, std::quick_exit), seen on the
// calling thread before the process ends.
//
// _Exit and _exit, and on Windows ExitProcess and TerminateProcess, run no
// handler and cannot be seen. Windows has no quick_exit in the C runtime
// this project builds with.
#pragma once

#include <optional>

namespace platform {

struct ExitCall {
    const char* function = "exit";  // "exit" or "quick_exit"
    std::optional<int> status;      // when the platform tells it
};

// From now on, every call of exit() or quick_exit() in this process (not in
// a child made by fork) calls on_exit_call on the calling thread, before any
// function that was registered with atexit() or at_quick_exit() before this
// call, and before the destructors of the static objects that exist by now.
// on_exit_call may end the process itself; when it returns, the exit goes
// on. Once per process.
void watch_exit_calls(void (*on_exit_call)(const ExitCall& call));

// Runs `child` in the child of every fork of this process, before fork
// returns there, on the thread that called fork (the child's only thread).
// Nothing on Windows, which has no fork. Once per function.
void on_fork_child(void (*child)());

}  // namespace platform
