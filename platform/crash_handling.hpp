// Crashes seen before the process ends: a fault or an abort (POSIX:
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; Windows: an unhandled
// exception, a stack overflow among them, and abort()).
//
// Once handle_crashes() has run, a crash on any thread of this process (not
// of a child made by fork) calls the hooks, then ends the leftovers as far
// as that can be done without waiting on a lock the failing thread may hold
// (platform/leftovers.hpp), then ends the process as the crash would have:
// on POSIX by the signal with its default action, so that the exit status
// and the core dump are the signal's; on Windows with the exception's code
// (3 for abort, as abort() ends).
//
// The hooks run where little is safe: in a signal handler on the failing
// thread's alternate stack (POSIX), or on a thread set aside for them while
// the failing thread waits (Windows, where a thread that overflowed its
// stack has almost none left). They must allocate nothing and must not wait
// for a lock that the failing thread may hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Crash {
    // The signal's number (an abort on Windows is SIGABRT), or the
    // exception's code.
    enum class Kind { Signal, Exception };
    Kind kind = Kind::Signal;
    std::uint32_t code = 0;
    // "SIGSEGV"; for an exception what it is ("access violation"); empty
    // for an exception of no known kind.
    const char* name = "";
};

struct CrashHooks {
    // On the failing thread, with little stack: notes what the report needs
    // of that thread (its thread-local state).
    void (*note_failing_thread)() noexcept = nullptr;
    // Writes the report, after note_failing_thread.
    void (*report)(const Crash& crash) noexcept = nullptr;
};

// Installs the handlers, once per process (later calls change the hooks),
// and gives the calling thread room for a report (CrashStack).
void handle_crashes(const CrashHooks& hooks);

// Room for a crash report on the calling thread for as long as it lives:
// on POSIX an alternate signal stack, so that a thread that overflowed its
// stack can still report; on Windows a stack guarantee. Every thread the
// platform starts has one once crash handling is on; a thread started
// otherwise (std::thread) has none, so that a stack overflow there ends the
// process unreported.
class CrashStack {
public:
    CrashStack();
    ~CrashStack();
    CrashStack(const CrashStack&) = delete;
    CrashStack& operator=(const CrashStack&) = delete;

private:
    void* mapping_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace platform
