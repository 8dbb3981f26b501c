/*
 * Looks up an exported function by name in kernel32, then in kernelbase, and returns its address,
 * or null when neither exports it.
 */
#include "platform/system_function.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

void* system_function(const char* name) {
    for (const wchar_t* module : {L"kernel32.dll", L"kernelbase.dll"}) {
        // Both are loaded into every process.
        if (HMODULE handle = ::GetModuleHandleW(module)) {
            if (FARPROC function = ::GetProcAddress(handle, name)) return reinterpret_cast<void*>(function);
        }
    }
    return nullptr;
}

}  // namespace platform
