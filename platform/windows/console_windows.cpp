// Windows: the standard streams, the console behind them, and the machine.
//
// Standard streams are written with WriteFile, never through the C runtime's
// text mode (which would put a carriage return before every line feed). A
// console gets UTF-16 through WriteConsoleW, since its code page need not be
// UTF-8.
#include <bit>
#include <mutex>
#include <vector>

#include "platform/console.hpp"
#include "platform/msys_pty.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

using windows::last_error;

namespace {

HANDLE std_handle(StdStream stream) {
    return ::GetStdHandle(stream == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// Length of the part of bytes that ends on a whole UTF-8 sequence: a writer
// may hand a character over in pieces (a byte at a time), and the console
// must get it whole.
std::size_t whole_sequences(std::string_view bytes) {
    std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        unsigned char c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

// What each console stream holds back of an unfinished character.
struct ConsoleWriter {
    std::mutex lock;
    std::string pending[2];
};

ConsoleWriter& console_writer() {
    static ConsoleWriter& writer = *new ConsoleWriter;  // used until the process ends
    return writer;
}

Status write_console(HANDLE handle, StdStream stream, std::string_view bytes) {
    ConsoleWriter& writer = console_writer();
    std::lock_guard lock(writer.lock);
    std::string& pending = writer.pending[stream == StdStream::Output ? 0 : 1];
    pending.append(bytes);
    std::size_t whole = whole_sequences(pending);
    std::wstring text = windows::wide_from_utf8(std::string_view(pending).substr(0, whole));
    pending.erase(0, whole);
    std::wstring_view rest = text;
    while (!rest.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16 * 1024));
        DWORD written = 0;
        if (!::WriteConsoleW(handle, rest.data(), chunk, &written, nullptr)) return last_error();
        if (written == 0) return windows::win32_error(ERROR_WRITE_FAULT);
        rest.remove_prefix(written);
    }
    return {};
}

// Console colour bits of the standard colours 0..7 (black, red, green,
// yellow, blue, magenta, cyan, white).
WORD console_foreground(int color) {
    WORD bits = 0;
    if (color & 1) bits |= FOREGROUND_RED;
    if (color & 2) bits |= FOREGROUND_GREEN;
    if (color & 4) bits |= FOREGROUND_BLUE;
    return bits;
}

}  // namespace

Status write_std(StdStream stream, std::string_view bytes) {
    HANDLE handle = std_handle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return windows::win32_error(ERROR_INVALID_HANDLE);
    if (is_console(handle)) return write_console(handle, stream, bytes);
    return windows::write_all_handle(handle, bytes);
}

Result<std::string> read_std_input(std::size_t limit) {
    HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return windows::win32_error(ERROR_INVALID_HANDLE);
    std::string bytes;
    if (Status read = windows::read_to_end_handle(handle, bytes, limit); !read) return Error(read.error());
    return bytes;
}

bool stdout_is_terminal() {
    HANDLE handle = std_handle(StdStream::Output);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    if (is_console(handle)) return true;
    if (::GetFileType(handle) != FILE_TYPE_PIPE) return false;
    // FILE_NAME_INFO: a length in bytes, then the name (not terminated).
    alignas(FILE_NAME_INFO) char buffer[sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t)];
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, buffer, sizeof buffer)) return false;
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer);
    std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    return is_msys_pty_pipe_name(windows::utf8_from_wide(name));
}

std::optional<std::size_t> available_parallelism() {
    // The affinity mask is what this process may really use.
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
        return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process_mask)));
    }
    DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (count > 0) return static_cast<std::size_t>(count);
    return std::nullopt;
}

std::optional<ConsoleAttributes> ConsoleAttributes::of_stdout() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(std_handle(StdStream::Output), &info)) return std::nullopt;
    return ConsoleAttributes(info.wAttributes);
}

Status ConsoleAttributes::set_foreground(int color) const {
    WORD keep = original_ & ~static_cast<WORD>(FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY);
    if (!::SetConsoleTextAttribute(std_handle(StdStream::Output), keep | console_foreground(color))) return last_error();
    return {};
}

Status ConsoleAttributes::restore() const {
    if (!::SetConsoleTextAttribute(std_handle(StdStream::Output), original_)) return last_error();
    return {};
}

}  // namespace platform
