// Windows: ending recorded children, and the console's termination
// requests.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/end_children.hpp"
#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"
#include "platform/windows/recorded_child.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

namespace detail {

void end_recorded_children(const LeftoverRecord::Children& children) {
    // A process lets go of its files only once it has ended: they are waited
    // for a while, so that their directories can be removed, but within one
    // budget for all, which leaves time for the removal before a closed
    // console's 5 s are up.
    end_all_then_wait(
        children, std::chrono::steady_clock::now() + std::chrono::seconds(3),
        [](const auto& entry) { windows::recorded_child(entry.second)->terminate(); },
        [](const auto& entry, std::chrono::steady_clock::time_point deadline) {
            windows::RecordedChild* child = windows::recorded_child(entry.second);
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ::WaitForSingleObject(child->process, static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
            child->close();
            delete child;
        });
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

bool wait_for_process_end(std::uint64_t pid, std::chrono::steady_clock::time_point deadline) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return true;  // no such process any more
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const bool ended =
        ::WaitForSingleObject(process, static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0))) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

}  // namespace platform
