// POSIX: frames from glibc's backtrace, names from the dynamic symbol table.
#include <dlfcn.h>
#include <execinfo.h>

#include "platform/backtrace.hpp"
#include "platform/demangle.hpp"

namespace platform {

std::vector<StackFrame> capture_stack_trace() {
    void* addresses[128];
    int count = ::backtrace(addresses, 128);
    std::vector<StackFrame> frames;
    for (int i = 1; i < count; ++i) {  // frame 0 is this function
        StackFrame frame;
        frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        Dl_info info{};
        if (::dladdr(addresses[i], &info) != 0) {
            if (info.dli_sname != nullptr) frame.function = demangle(info.dli_sname);
            if (info.dli_fname != nullptr) frame.module = info.dli_fname;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace platform
