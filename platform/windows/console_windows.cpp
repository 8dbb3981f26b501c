// Windows: the standard streams, the console behind them, and the machine.
//
// Standard streams are written with WriteFile, never through the C runtime's
// text mode (which would put a carriage return before every line feed). A
// console gets UTF-16 through WriteConsoleW and is read with ReadConsoleW,
// since its code page need not be UTF-8.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/console.hpp"
#include "platform/console_text.hpp"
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

// The largest piece handed to WriteConsoleW at once: older consoles refuse
// long writes.
constexpr std::size_t kConsoleChunk = 16 * 1024;

Status write_console_units(HANDLE handle, std::wstring_view text) {
    while (!text.empty()) {
        const auto chunk = static_cast<DWORD>(utf16_chunk_length(text, kConsoleChunk));
        DWORD written = 0;
        if (!::WriteConsoleW(handle, text.data(), chunk, &written, nullptr)) return last_error();
        if (written == 0) return windows::win32_error(ERROR_WRITE_FAULT);
        text.remove_prefix(written);
    }
    return {};
}

// What each console stream holds back of an unfinished character.
struct ConsoleWriter {
    std::mutex lock;
    Utf8Holdback pending[2];
};

ConsoleWriter& console_writer() {
    static ConsoleWriter& writer = *new ConsoleWriter;  // used until the process ends
    return writer;
}

Utf8Holdback& pending_of(ConsoleWriter& writer, StdStream stream) {
    return writer.pending[stream == StdStream::Output ? 0 : 1];
}

// Writes out what a stream holds back; the caller holds the writer's lock.
Status finish_stream(Utf8Holdback& pending, StdStream stream) {
    if (!pending.holds_back()) return {};
    std::string rest = pending.finish();
    HANDLE handle = std_handle(stream);
    if (!is_console(handle)) return {};  // the stream is no longer the console that held it
    return write_console_units(handle, windows::wide_from_utf8(rest));
}

void finish_std_streams_at_exit() { finish_std_streams(); }

Status write_console(HANDLE handle, StdStream stream, std::string_view bytes) {
    ConsoleWriter& writer = console_writer();
    std::lock_guard lock(writer.lock);
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { std::atexit(finish_std_streams_at_exit); });
    std::string whole = pending_of(writer, stream).take(bytes);
    return write_console_units(handle, windows::wide_from_utf8(whole));
}

// Reads typed text to its end (a Ctrl+Z at the start of a line), or until
// limit bytes of UTF-8 have arrived.
Result<std::string> read_console(HANDLE handle, std::size_t limit) {
    std::string bytes;
    ConsoleInputText<wchar_t> input;
    std::vector<wchar_t> buffer(4096);
    while (bytes.size() < limit && !input.ended()) {
        DWORD got = 0;
        if (!::ReadConsoleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            if (::GetLastError() != ERROR_OPERATION_ABORTED) return last_error();
            got = 0;
        }
        if (got == 0) break;  // the read was interrupted (Ctrl+C): no more input comes
        bytes += windows::utf8_from_wide(input.take(std::wstring_view(buffer.data(), got)));
    }
    bytes += windows::utf8_from_wide(input.finish());
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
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

void write_std_raw(StdStream stream, std::string_view bytes) noexcept {
    HANDLE handle = std_handle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
        bytes.remove_prefix(written);
    }
}

Status flush_std(StdStream stream) {
    ConsoleWriter& writer = console_writer();
    std::lock_guard lock(writer.lock);
    return finish_stream(pending_of(writer, stream), stream);
}

void finish_std_streams() {
    ConsoleWriter& writer = console_writer();
    // A thread stuck in a write (a console whose output is paused) must not
    // keep the process from ending.
    std::unique_lock lock(writer.lock, std::try_to_lock);
    if (!lock) return;
    for (StdStream stream : {StdStream::Output, StdStream::Error}) (void)finish_stream(pending_of(writer, stream), stream);
}

Result<std::string> read_std_input(std::size_t limit) {
    HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return windows::win32_error(ERROR_INVALID_HANDLE);
    if (is_console(handle)) return read_console(handle, limit);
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

bool stdout_is_console() { return is_console(std_handle(StdStream::Output)); }

Status enable_stdout_escape_sequences() {
    HANDLE handle = std_handle(StdStream::Output);
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode)) return last_error();
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return {};
    // Consoles older than Windows 10 refuse the flag.
    if (!::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return last_error();
    return {};
}

std::optional<bool> stdout_console_takes_escape_sequences() {
    DWORD mode = 0;
    if (!::GetConsoleMode(std_handle(StdStream::Output), &mode)) return std::nullopt;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

Status type_into_console(std::string_view text) {
    windows::UniqueHandle input(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
    if (!input.valid()) return last_error();
    std::vector<INPUT_RECORD> records;
    for (wchar_t unit : windows::wide_from_utf8(text)) {
        const bool enter = unit == L'\n';
        for (BOOL down : {TRUE, FALSE}) {
            INPUT_RECORD record{};
            record.EventType = KEY_EVENT;
            KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            key.bKeyDown = down;
            key.wRepeatCount = 1;
            key.wVirtualKeyCode = enter ? VK_RETURN : 0;
            key.uChar.UnicodeChar = enter ? L'\r' : unit;
            records.push_back(record);
        }
    }
    for (std::size_t done = 0; done < records.size();) {
        DWORD written = 0;
        if (!::WriteConsoleInputW(input.get(), records.data() + done, static_cast<DWORD>(records.size() - done),
                                  &written)) {
            return last_error();
        }
        if (written == 0) return windows::win32_error(ERROR_WRITE_FAULT);
        done += written;
    }
    return {};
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
