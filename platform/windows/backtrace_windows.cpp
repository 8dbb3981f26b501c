// Windows: frames from RtlCaptureStackBackTrace, names from the export table
// of the module that holds each frame (executables link with every symbol
// exported for this), demangled.
#include "platform/backtrace.hpp"
#include "platform/demangle.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

namespace {

// The module's whole path, however long: a path that fills the buffer may
// have been cut (and ends in a NUL), so it is asked for again with more room.
std::string module_path(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) return windows::utf8_from_wide(std::wstring_view(path.data(), n));
        if (path.size() >= 32 * 1024) return {};  // longer than any path the system allows
        path.resize(path.size() * 2);
    }
}

// The exported name of the function at code address rva in the module at
// base. With the function's start known (from the unwind table), only an
// export at exactly that start names it; otherwise the nearest export at or
// below the address does.
std::string exported_name(std::uintptr_t base, DWORD rva, std::optional<DWORD> function_start) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return {};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return {};
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0 || dir.Size == 0) return {};
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);

    const char* best = nullptr;
    DWORD best_rva = 0;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        if (ordinals[i] >= exports->NumberOfFunctions) continue;
        DWORD candidate = functions[ordinals[i]];
        // An export inside the export directory forwards to another module.
        if (candidate >= dir.VirtualAddress && candidate < dir.VirtualAddress + dir.Size) continue;
        bool fits = function_start ? candidate == *function_start : candidate <= rva && candidate >= best_rva;
        if (fits) {
            best = reinterpret_cast<const char*>(base + names[i]);
            best_rva = candidate;
            if (function_start) break;
        }
    }
    return best != nullptr ? demangle(best) : std::string();
}

}  // namespace

std::vector<StackFrame> capture_stack_trace() {
    void* addresses[62];  // older systems take at most 62 frames
    USHORT count = ::RtlCaptureStackBackTrace(1, 62, addresses, nullptr);  // skip this function
    std::vector<StackFrame> frames;
    for (USHORT i = 0; i < count && addresses[i] != nullptr; ++i) {
        StackFrame frame;
        frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        // A return address may already lie past the end of its caller.
        std::uintptr_t inside = frame.address - 1;
        HMODULE module = nullptr;
        if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(inside), &module)) {
            auto base = reinterpret_cast<std::uintptr_t>(module);
            DWORD64 image_base = 0;
            std::optional<DWORD> start;
            if (const RUNTIME_FUNCTION* function = ::RtlLookupFunctionEntry(inside, &image_base, nullptr)) {
                if (image_base == base) start = function->BeginAddress;
            }
            frame.function = exported_name(base, static_cast<DWORD>(inside - base), start);
            frame.module = module_path(module);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace platform
