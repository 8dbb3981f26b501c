// Demangling, and type names made readable: the compiler's ABI library,
// the same on every platform this project builds for.
#include "platform/demangle.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/backtrace.hpp"

namespace platform {

std::string demangle(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                         &std::free);
    if (status == 0 && readable) return readable.get();
    return symbol;
}

std::string readable_type_name(const char* raw_name) { return demangle(raw_name); }

std::string current_exception_type_name() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangle(type->name()) : "unknown";
}

}  // namespace platform
