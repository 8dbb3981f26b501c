// Windows: seeing exit(). The C runtime calls the functions registered with
// atexit() on the thread that calls exit(), without its status; the status
// is noted on the way in, through this executable's import of exit, which
// is pointed at a function of ours that notes it and goes on to the C
// runtime's exit. (An exit called from another module, a DLL, is seen
// without its status.)
#include <cstdlib>
#include <mutex>

#include "platform/exit_calls.hpp"
#include "platform/windows/win32.hpp"

// The import address of the C runtime's exit in this executable.
extern "C" void(__cdecl* __imp_exit)(int);

namespace platform {

namespace {

void (*g_on_exit_call)(const ExitCall&) = nullptr;
void(__cdecl* g_runtime_exit)(int) = nullptr;

// The status of the exit under way on this thread, once noted.
thread_local bool t_status_noted = false;
thread_local int t_status = 0;

[[noreturn]] void __cdecl exit_noting_status(int status) {
    t_status = status;
    t_status_noted = true;
    g_runtime_exit(status);
    __builtin_unreachable();  // the runtime's exit does not return
}

void exit_seen() {
    if (g_on_exit_call == nullptr) return;
    ExitCall call{"exit", std::nullopt};
    if (t_status_noted) call.status = t_status;
    g_on_exit_call(call);
}

void note_exit_statuses() {
    DWORD was = 0;
    if (!::VirtualProtect(reinterpret_cast<void*>(&__imp_exit), sizeof __imp_exit, PAGE_READWRITE, &was)) return;
    g_runtime_exit = __imp_exit;
    __imp_exit = exit_noting_status;
    ::VirtualProtect(reinterpret_cast<void*>(&__imp_exit), sizeof __imp_exit, was, &was);
}

}  // namespace

void watch_exit_calls(void (*on_exit_call)(const ExitCall& call)) {
    static std::once_flag once;
    std::call_once(once, [on_exit_call] {
        g_on_exit_call = on_exit_call;
        std::atexit(exit_seen);
        note_exit_statuses();
    });
}

void on_fork_child(void (*)()) {}

}  // namespace platform
