// Windows: ending recorded children, and the console's termination
// requests.
#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

namespace detail {

void end_recorded_child(std::intptr_t process) {
    HANDLE handle = windows::as_handle(process);
    ::TerminateProcess(handle, 1);
    // A process lets go of its files only once it has ended: wait a while,
    // so that its directories can be removed.
    ::WaitForSingleObject(handle, 5000);
    ::CloseHandle(handle);
}

}  // namespace detail

namespace {

// What Ctrl+C ends a console program with.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI take_termination_request(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            end_leftovers();
            ::ExitProcess(kControlCExit);
        default:
            return FALSE;
    }
}

}  // namespace

void watch_termination_requests() { ::SetConsoleCtrlHandler(take_termination_request, TRUE); }

std::uint64_t current_process_id() { return ::GetCurrentProcessId(); }

bool process_is_running(std::uint64_t pid) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return false;
    bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

}  // namespace platform
