// POSIX: ending recorded children, and the termination signals.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"

namespace platform {

namespace detail {

void end_recorded_child(std::intptr_t process) {
    // Still recorded, so not reaped: the id is still this child's.
    (void)::kill(static_cast<pid_t>(process), SIGKILL);
}

}  // namespace detail

namespace {

sigset_t termination_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

extern "C" void* take_termination_requests(void*) {
    const sigset_t set = termination_signals();
    int signal_number = 0;
    while (::sigwait(&set, &signal_number) != 0) {
    }
    end_leftovers();
    // End as the signal would have ended the process.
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
    const sigset_t set = termination_signals();
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return;
    (void)::pthread_attr_setstacksize(&attr, 256 * 1024);
    (void)::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t watcher;
    if (::pthread_create(&watcher, &attr, take_termination_requests, nullptr) != 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // no watcher: the signals act as they would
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

}  // namespace platform
