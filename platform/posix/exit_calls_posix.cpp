// POSIX: seeing exit() and quick_exit(), and the child of a fork.
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/exit_calls.hpp"

#if defined(__GLIBC__)
// glibc calls a function registered with __cxa_at_quick_exit with its
// argument and the status given to quick_exit, as it calls those of
// __cxa_atexit (its exit handlers take (void* arg, int status)).
// No shared object owns the function: the handle is null.
extern "C" int __cxa_at_quick_exit(void (*function)(void*), void* dso_handle);
#endif

namespace platform {

namespace {

void (*g_on_exit_call)(const ExitCall&) = nullptr;
// Only this process: a child made by fork has another id, and its exit is its own.
pid_t g_watching_process = 0;

void seen(const char* function, std::optional<int> status) {
    if (g_on_exit_call == nullptr || ::getpid() != g_watching_process) return;
    g_on_exit_call(ExitCall{function, status});
}

#if defined(__GLIBC__)
void exit_seen(int status, void*) { seen("exit", status); }
void quick_exit_seen(void*, int status) { seen("quick_exit", status); }
#else
void exit_seen() { seen("exit", std::nullopt); }
void quick_exit_seen() { seen("quick_exit", std::nullopt); }
#endif

}  // namespace

void watch_exit_calls(void (*on_exit_call)(const ExitCall& call)) {
    static std::once_flag once;
    std::call_once(once, [on_exit_call] {
        g_on_exit_call = on_exit_call;
        g_watching_process = ::getpid();
#if defined(__GLIBC__)
        ::on_exit(exit_seen, nullptr);
        // Through void(*)(), which converts to any function type unwarned.
        __cxa_at_quick_exit(reinterpret_cast<void (*)(void*)>(reinterpret_cast<void (*)()>(quick_exit_seen)),
                            nullptr);
#else
        std::atexit(exit_seen);
        std::at_quick_exit(quick_exit_seen);
#endif
    });
}

void on_fork_child(void (*child)()) { (void)::pthread_atfork(nullptr, nullptr, child); }

}  // namespace platform
