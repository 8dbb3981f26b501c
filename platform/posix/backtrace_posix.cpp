#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/backtrace.hpp"

namespace platform {

namespace {

std::string demangle(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                         &std::free);
    if (status == 0 && readable) return readable.get();
    return symbol;
}

}  // namespace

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

std::string readable_type_name(const char* raw_name) { return demangle(raw_name); }

std::string current_exception_type_name() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangle(type->name()) : "unknown";
}

}  // namespace platform
