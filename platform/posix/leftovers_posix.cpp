// POSIX: ending recorded children, and the signals that end the process.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"

namespace platform {

namespace detail {

void end_recorded_children(const LeftoverRecord::Children& children) {
    // Each is recorded with what kill() ends it by, its process group when
    // it leads one. Still recorded means not reaped: the id is still its own.
    for (const auto& [id, target] : children) (void)::kill(static_cast<pid_t>(target), SIGKILL);
}

}  // namespace detail

namespace {

// Every signal whose default action ends the process and that another
// process sends as a request. Left alone: faults that the failing thread
// raises itself (SEGV, BUS, ILL, FPE, TRAP, SYS, and ABRT from abort, which
// ends the leftovers on its own way out), SIGPIPE (ignored), and SIGXFSZ
// (a failed write, ignored where it matters).
sigset_t termination_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                              SIGIO, SIGXCPU}) {
        sigaddset(&set, signal_number);
    }
#ifdef SIGPWR
    sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
    sigaddset(&set, SIGSTKFLT);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&set, signal_number);
#endif
    // A signal that this process was started ignoring (nohup), or that
    // someone else handles, keeps doing what it did.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&set, signal_number) != 1) continue;
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
            sigdelset(&set, signal_number);
        }
    }
    return set;
}

// Taken once, before any other thread starts, and only read afterwards.
sigset_t g_watched;

extern "C" void* take_termination_requests(void*) {
    int signal_number = 0;
    while (::sigwait(&g_watched, &signal_number) != 0) {
    }
    end_leftovers();
    // End as the signal would have ended the process, with a core dump
    // where that is its default.
    ::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);
}

}  // namespace

void watch_termination_requests() {
    // Blocked here, before any other thread starts, so every later thread
    // inherits the mask and only the watching thread takes the signals.
    // Children start with an empty mask (spawn_child).
    g_watched = termination_signals();
    if (::pthread_sigmask(SIG_BLOCK, &g_watched, nullptr) != 0) return;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return;
    (void)::pthread_attr_setstacksize(&attr, 256 * 1024);
    (void)::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t watcher;
    if (::pthread_create(&watcher, &attr, take_termination_requests, nullptr) != 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &g_watched, nullptr);  // no watcher: the signals act as they would
    }
    ::pthread_attr_destroy(&attr);
}

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

bool process_is_running(std::uint64_t pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // A process that has ended but is not yet reaped by its parent still
    // answers; its state in /proc tells.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%llu/stat", static_cast<unsigned long long>(pid));
    FILE* stat = std::fopen(path, "r");
    if (stat == nullptr) return true;
    char state = '?';
    int read = std::fscanf(stat, "%*d (%*[^)]) %c", &state);
    std::fclose(stat);
    return !(read == 1 && (state == 'Z' || state == 'X'));
}

bool wait_for_process_end(std::uint64_t pid, std::chrono::steady_clock::time_point deadline) {
    using std::chrono::steady_clock;
#ifdef SYS_pidfd_open
    // A process descriptor becomes readable when the process ends.
    if (int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)); pidfd >= 0) {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
            pollfd ended{pidfd, POLLIN, 0};
            const int r = ::poll(&ended, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000)));
            if (r > 0 || (r == 0 && steady_clock::now() >= deadline) || (r < 0 && errno != EINTR)) {
                ::close(pidfd);
                return r > 0 || !process_is_running(pid);
            }
        }
    }
    if (errno == ESRCH) return true;
#endif
    // Without process descriptors: look again after pauses that grow.
    auto pause = std::chrono::milliseconds(1);
    while (process_is_running(pid)) {
        if (steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace platform
