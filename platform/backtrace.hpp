// Stack traces of the calling thread, and readable type names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct StackFrame {
    std::uintptr_t address = 0;
    std::string function;  // demangled; empty when unknown
    std::string module;    // the executable or library holding the frame
};

// The calling thread's frames, innermost first, without this function's own.
std::vector<StackFrame> capture_stack_trace();

// A type name as the compiler records it (typeid().name()), made readable.
std::string readable_type_name(const char* raw_name);

// The readable type name of the exception being handled; call it only
// inside a catch block.
std::string current_exception_type_name();

}  // namespace platform
