// Windows: unhandled exceptions, stack overflows and abort(), reported by a
// thread set aside for it.
//
// A thread that overflowed its stack has almost none left, so the failing
// thread only notes what belongs to it, wakes the reporting thread and
// waits; the reporting thread writes the report, ends the leftovers and ends
// the process with the crash's code. Should it not be done in time, the
// failing thread ends the process itself.
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>

#include "platform/crash_handling.hpp"
#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

namespace {

std::atomic<void (*)() noexcept> g_note{nullptr};
std::atomic<void (*)(const Crash&) noexcept> g_report{nullptr};
std::atomic<bool> g_installed{false};

// The crash being reported, and how the process ends after it.
Crash g_crash;
UINT g_exit_code = 0;
HANDLE g_crashed = nullptr;          // set by the failing thread
std::atomic<DWORD> g_failing_thread{0};

// What the reporting thread may take, and what the failing thread waits for it.
constexpr std::chrono::seconds kLeftoversBudget{2};
constexpr DWORD kReportBudgetMs = 10'000;

// Exception codes and what they are, as reports name them.
const char* exception_name(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "access violation";
        case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
        case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
        case EXCEPTION_INT_OVERFLOW: return "integer overflow";
        case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
        case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point division by zero";
        case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
        case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
        case EXCEPTION_FLT_UNDERFLOW: return "floating-point underflow";
        case EXCEPTION_FLT_INEXACT_RESULT: return "inexact floating-point result";
        case EXCEPTION_FLT_DENORMAL_OPERAND: return "denormal floating-point operand";
        case EXCEPTION_FLT_STACK_CHECK: return "floating-point stack check";
        case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "noncontinuable exception";
        case EXCEPTION_INVALID_DISPOSITION: return "invalid disposition";
        case EXCEPTION_GUARD_PAGE: return "guard page";
        case EXCEPTION_INVALID_HANDLE: return "invalid handle";
        default: return "";
    }
}

DWORD WINAPI report_crash(void*) {
    ::WaitForSingleObject(g_crashed, INFINITE);
    if (auto report = g_report.load()) report(g_crash);
    end_leftovers_on_crash(std::chrono::steady_clock::now() + kLeftoversBudget);
    ::TerminateProcess(::GetCurrentProcess(), g_exit_code);
    return 0;
}

// On the failing thread: the first crash is reported; one on another thread
// meanwhile waits for that report to end the process.
[[noreturn]] void crashed(const Crash& crash, UINT exit_code) {
    DWORD expected = 0;
    if (g_failing_thread.compare_exchange_strong(expected, ::GetCurrentThreadId())) {
        if (auto note = g_note.load()) note();
        g_crash = crash;
        g_exit_code = exit_code;
        ::SetEvent(g_crashed);
    }
    // The reporting thread ends the process; should it not, this thread does.
    ::Sleep(kReportBudgetMs);
    ::TerminateProcess(::GetCurrentProcess(), exit_code);
    for (;;) ::Sleep(INFINITE);
}

[[noreturn]] void crashed_with(const EXCEPTION_RECORD& record) {
    crashed(Crash{Crash::Kind::Exception, static_cast<std::uint32_t>(record.ExceptionCode),
                  exception_name(record.ExceptionCode)},
            static_cast<UINT>(record.ExceptionCode));
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) { crashed_with(*exception->ExceptionRecord); }

// A stack overflow is taken first, before the system looks for a handler of
// its own on a stack that has no room left for one.
LONG WINAPI on_stack_overflow(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
    crashed_with(*exception->ExceptionRecord);
}

// abort() raises SIGABRT, then ends the process with 3.
void on_abort(int) { crashed(Crash{Crash::Kind::Signal, SIGABRT, "SIGABRT"}, 3); }

// Room on each thread for the little that the failing thread itself does
// after a stack overflow.
constexpr ULONG kStackGuarantee = 32 * 1024;

}  // namespace

CrashStack::CrashStack() {
    if (!g_installed.load(std::memory_order_acquire)) return;
    ULONG guarantee = kStackGuarantee;
    (void)::SetThreadStackGuarantee(&guarantee);
}

CrashStack::~CrashStack() = default;

void handle_crashes(const CrashHooks& hooks) {
    g_note.store(hooks.note_failing_thread);
    g_report.store(hooks.report);
    static std::once_flag once;
    std::call_once(once, [] {
        // Made now: the end of a crash must find it, and cannot make it.
        (void)detail::LeftoverRecord::get();
        g_crashed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (g_crashed == nullptr) return;
        HANDLE reporter = ::CreateThread(nullptr, 256 * 1024, report_crash, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                         nullptr);
        if (reporter == nullptr) return;
        ::CloseHandle(reporter);
        g_installed.store(true, std::memory_order_release);
        ULONG guarantee = kStackGuarantee;
        (void)::SetThreadStackGuarantee(&guarantee);
        ::AddVectoredExceptionHandler(1, on_stack_overflow);
        ::SetUnhandledExceptionFilter(on_unhandled_exception);
        std::signal(SIGABRT, on_abort);
    });
}

}  // namespace platform
