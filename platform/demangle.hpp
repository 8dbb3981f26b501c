// Readable names of the compiler's mangled symbols.
#pragma once

#include <string>

namespace platform {

// The demangled form of a symbol; the symbol itself when it is no mangled name.
std::string demangle(const char* symbol);

}  // namespace platform
