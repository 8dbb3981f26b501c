// POSIX: the signals of a crash, taken on an alternate stack.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/crash_handling.hpp"
#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"

namespace platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* signal_name(int signal_number) {
    switch (signal_number) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "";
    }
}

// Written before the handlers are installed, read in them.
std::atomic<void (*)() noexcept> g_note{nullptr};
std::atomic<void (*)(const Crash&) noexcept> g_report{nullptr};
pid_t g_handling_process = 0;
std::atomic<bool> g_installed{false};

// Time the leftovers get at the end of a crash, should a lock they need be
// held by another thread for a moment.
constexpr std::chrono::seconds kLeftoversBudget{2};

[[noreturn]] void end_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);  // only if the signal could not end the process
}

extern "C" void on_crash_signal(int signal_number, siginfo_t*, void*) {
    // A child made by fork ends as the signal would: nothing here is its own.
    if (::getpid() == g_handling_process) {
        if (auto note = g_note.load()) note();
        if (auto report = g_report.load()) report(Crash{Crash::Kind::Signal, static_cast<std::uint32_t>(signal_number),
                                                        signal_name(signal_number)});
        end_leftovers_on_crash(std::chrono::steady_clock::now() + kLeftoversBudget);
    }
    end_by(signal_number);
}

// Big enough for the report and the end of the leftovers, and for a
// sanitizer's own handler where one runs there. Mapped, so that only the
// pages a handler touches take memory.
std::size_t alternate_stack_size() {
    long minimum = ::sysconf(_SC_SIGSTKSZ);
    return std::max<std::size_t>(256 * 1024, minimum > 0 ? static_cast<std::size_t>(minimum) * 4 : 0);
}

}  // namespace

CrashStack::CrashStack() {
    if (!g_installed.load(std::memory_order_acquire)) return;
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t size = alternate_stack_size();
    void* mapping = ::mmap(nullptr, guard + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;  // the thread goes without: only an overflow goes unreported
    // A guard page below, so that a handler that overran the stack faults
    // instead of writing over whatever lies there.
    (void)::mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, guard + size);
        return;
    }
    mapping_ = mapping;
    size_ = guard + size;
}

CrashStack::~CrashStack() {
    if (mapping_ == nullptr) return;
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    // Given back only once no signal can land on it.
    if (::sigaltstack(&none, nullptr) == 0) ::munmap(mapping_, size_);
}

void handle_crashes(const CrashHooks& hooks) {
    g_note.store(hooks.note_failing_thread);
    g_report.store(hooks.report);
    static std::once_flag once;
    std::call_once(once, [] {
        // Made now: the end of a crash must find it, and cannot make it.
        (void)detail::LeftoverRecord::get();
        g_handling_process = ::getpid();
        g_installed.store(true, std::memory_order_release);
        // The calling thread's own, for as long as the process lives.
        static CrashStack& main_stack = *new CrashStack;
        (void)main_stack;
        struct sigaction action {};
        action.sa_sigaction = on_crash_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // A fault inside the handler ends the process by its signal at once
        // instead of entering the handler again.
        sigemptyset(&action.sa_mask);
        for (int signal_number : kCrashSignals) sigaddset(&action.sa_mask, signal_number);
        for (int signal_number : kCrashSignals) ::sigaction(signal_number, &action, nullptr);
    });
}

}  // namespace platform
