// Windows: what the leftover record holds of a child, shared by the process
// half (which records it) and the leftovers half (which ends it).
#pragma once

#include <cstdint>

#include "platform/windows/win32.hpp"

namespace platform::windows {

// The record's own handles of the child's process and of its job (null when
// the child has none). The record's entry owns the block; whoever takes the
// entry closes both handles and deletes it.
struct RecordedChild {
    HANDLE process = nullptr;
    HANDLE job = nullptr;

    // Ends the job's processes, or the process alone without a job.
    void terminate() const {
        if (job != nullptr && ::TerminateJobObject(job, 1)) return;
        ::TerminateProcess(process, 1);
    }
    void close() const {
        if (job != nullptr) ::CloseHandle(job);
        ::CloseHandle(process);
    }
};

inline RecordedChild* recorded_child(std::intptr_t native) { return reinterpret_cast<RecordedChild*>(native); }

}  // namespace platform::windows
