// Windows: UTF-8 and UTF-16 at the layer's edge, errors, and whole reads and
// writes on handles.
#include <algorithm>
#include <cstdint>

#include "platform/read_blocks.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

// Large pages need a privilege that programs do not have: nothing to ask for.
void advise_huge_pages(char*, std::size_t) {}

}  // namespace platform

namespace platform::windows {

namespace {

// Decodes one UTF-8 sequence at text[i]; an invalid one gives U+FFFD and
// consumes one byte. The three-byte form of a surrogate is taken as that
// surrogate: it is how utf8_from_wide keeps text that is not valid UTF-16,
// so such text goes back to the system unchanged.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::wstring wide_from_utf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = next_code_point(text, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

std::string utf8_from_wide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<std::uint16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit);  // a lone surrogate keeps its (invalid) three bytes
    }
    return out;
}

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
