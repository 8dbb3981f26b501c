// Windows: UTF-8 and UTF-16 at the layer's edge, errors, and whole reads and
// writes on handles.
#include <algorithm>

#include "platform/read_blocks.hpp"
#include "platform/windows/win32.hpp"
#include "unicode/wtf8.hpp"

namespace platform {

// Large pages need a privilege that programs do not have: nothing to ask for.
void advise_huge_pages(char*, std::size_t) {}

}  // namespace platform

namespace platform::windows {

std::wstring wide_from_utf8(std::string_view text) { return unicode::utf16_from_wtf8<wchar_t>(text); }

std::string utf8_from_wide(std::wstring_view text) { return unicode::wtf8_from_utf16(text); }

Error win32_error(DWORD code) {
    return Error::from_code(std::error_code(static_cast<int>(code), std::system_category()));
}

Error last_error() { return win32_error(::GetLastError()); }

Status write_all_handle(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return last_error();
        if (written == 0) return win32_error(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

Status read_to_end_handle(HANDLE handle, std::string& out, std::size_t limit) {
    // A pipe also hands out empty reads (a writer's zero-byte write); only
    // a file or a device ends with one.
    const bool is_pipe = ::GetFileType(handle) == FILE_TYPE_PIPE;
    ReadBlocks blocks;
    for (std::size_t left = limit;;) {
        if (left == 0) {
            blocks.move_into(out);
            return {};
        }
        char* room = blocks.room();
        DWORD got = 0;
        const std::size_t wanted = std::min({blocks.room_size(), left, std::size_t{1} << 30});
        if (!::ReadFile(handle, room, static_cast<DWORD>(wanted), &got, nullptr)) {
            DWORD code = ::GetLastError();
            // What arrived before the error is kept.
            blocks.move_into(out);
            // The write end closed: for a pipe that is the end of input.
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {};
            return win32_error(code);
        }
        if (got == 0 && !is_pipe) {
            blocks.move_into(out);
            return {};
        }
        blocks.took(got);
        left -= got;
    }
}

}  // namespace platform::windows
