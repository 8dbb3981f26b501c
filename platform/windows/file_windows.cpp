// Windows: files through handles, so every failure comes back with the
// system's error code, and the path it names in its ordinary form; the system
// gets every path in the extended-length form (platform/windows/long_path.hpp).
// No file is ever opened for sharing with deletion: a deleted file that
// someone still holds stays listed, and removing its directory then fails
// (or, under some emulators, never ends).
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/append_line_wait.hpp"
#include "platform/fs.hpp"
#include "platform/leftover_record.hpp"
#include "platform/line_append.hpp"
#include "platform/lock_wait.hpp"
#include "platform/regular_file.hpp"
#include "platform/windows/append_lock.hpp"
#include "platform/windows/long_path.hpp"
#include "platform/windows/win32.hpp"

namespace fs = std::filesystem;

namespace platform {

using windows::as_handle;
using windows::as_intptr;
using windows::last_error;
using windows::UniqueHandle;

namespace {

Result<UniqueHandle> open_file(const fs::path& path, DWORD access, DWORD disposition) {
    // A file that may be created waits for, or is refused by, the end of the process.
    std::optional<detail::CreationPermit> permit;
    if (disposition != OPEN_EXISTING && !permit.emplace().granted()) return detail::process_is_ending(path);
    HANDLE handle = ::CreateFileW(windows::extended_path(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error().with_path(path);
    return UniqueHandle(handle);
}

// A file opened for writing from its start, created when missing and cut to
// nothing when not. CREATE_ALWAYS would refuse an existing hidden or system
// file (a log file a user hid), so the file is opened as it is, then cut; a
// device (NUL) has nothing to cut.
Result<UniqueHandle> create_or_truncate(const fs::path& path) {
    Result<UniqueHandle> file = open_file(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (!file) return file;
    if (::GetFileType(file->get()) == FILE_TYPE_DISK && !::SetEndOfFile(file->get())) {
        return last_error().with_path(path);
    }
    return file;
}

DWORD attributes_of(const fs::path& path) { return ::GetFileAttributesW(windows::extended_path(path).c_str()); }

using GetTempPath2Fn = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W (newer systems: a private directory for services) when the
// system has it, else GetTempPathW.
DWORD system_temp_path(DWORD size, wchar_t* buffer) {
    static const GetTempPath2Fn get_temp_path2 = reinterpret_cast<GetTempPath2Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
    return get_temp_path2 != nullptr ? get_temp_path2(size, buffer) : ::GetTempPathW(size, buffer);
}

// The first of the variables the temporary-path service reads that is set
// and not empty, in its order; empty when none is.
std::wstring temp_variable() {
    for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
        std::wstring value(MAX_PATH, L'\0');
        DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n >= value.size()) {
            value.resize(n);
            n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        }
        if (n > 0 && n < value.size()) return value.substr(0, n);
    }
    return {};
}

}  // namespace

Status create_directory(const fs::path& path) {
    const detail::CreationPermit permit;
    if (!permit.granted()) return detail::process_is_ending(path);
    return detail::create_directory_under_gate(path);
}

Status detail::create_directory_under_gate(const fs::path& path) {
    // The new directory takes the protection of its parent: in the user's
    // temporary directory, only the user may enter it.
    if (!::CreateDirectoryW(windows::extended_path(path).c_str(), nullptr)) return last_error().with_path(path);
    return {};
}

Result<std::vector<fs::path>> directory_entries(const fs::path& path) {
    const std::wstring pattern = windows::extended_path(path) + L"\\*";
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    std::vector<fs::path> names;
    if (search == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
        return last_error().with_path(path);
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.emplace_back(name);
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return windows::win32_error(error).with_path(path);
    return names;
}

bool exists(const fs::path& path) { return attributes_of(path) != INVALID_FILE_ATTRIBUTES; }

bool is_regular_file(const fs::path& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool is_directory(const fs::path& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<fs::path> temp_directory() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    std::wstring dir;
    for (;;) {
        DWORD n = system_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) {
            const DWORD error = ::GetLastError();
            // The service refuses a directory past MAX_PATH, which the rest
            // of the layer handles: it is taken from where the service
            // would have taken it.
            dir = error == ERROR_FILENAME_EXCED_RANGE ? temp_variable() : std::wstring();
            if (dir.empty()) return windows::win32_error(error);
            break;
        }
        if (n < buffer.size()) {
            dir.assign(buffer.data(), n);
            break;
        }
        buffer.resize(n + 1);
    }
    // The service ends the path with a separator; a root keeps its own.
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return fs::path(dir);
}

Status write_file(const fs::path& path, std::string_view bytes) {
    Result<UniqueHandle> file = create_or_truncate(path);
    if (!file) return std::move(file).error();
    if (Status written = windows::write_all_handle(file->get(), bytes); !written) {
        return Error(written.error()).with_path(path);
    }
    return {};
}

Result<std::string> read_file(const fs::path& path, std::size_t limit) {
    Result<UniqueHandle> file = open_file(path, GENERIC_READ, OPEN_EXISTING);
    if (!file) return std::move(file).error();
    std::string contents;
    if (Status read = windows::read_to_end_handle(file->get(), contents, limit); !read) {
        return Error(read.error()).with_path(path);
    }
    return contents;
}

Status append_durably(const fs::path& path, std::string_view bytes) {
    // Append-only access: every write lands at the end, even beside other
    // writers of the same file.
    Result<UniqueHandle> file = open_file(path, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (!file) return std::move(file).error();
    DWORD written = 0;
    if (bytes.size() > MAXDWORD) return windows::win32_error(ERROR_INVALID_PARAMETER).with_path(path);
    if (!::WriteFile(file->get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return last_error().with_path(path);
    }
    if (written != bytes.size()) {
        return Error{std::make_error_code(std::errc::no_space_on_device), "short write", path};
    }
    if (!::FlushFileBuffers(file->get())) return last_error().with_path(path);
    return {};
}

Result<std::size_t> write_once(std::intptr_t file, std::string_view bytes) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    if (!::WriteFile(as_handle(file), bytes.data(), chunk, &written, nullptr)) return last_error();
    return static_cast<std::size_t>(written);
}

namespace line_append {

Result<FileEnd> file_end(std::intptr_t file) {
    HANDLE handle = as_handle(file);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) return last_error();
    FileEnd end{static_cast<std::uint64_t>(size.QuadPart), true};
    if (end.length > 0) {
        // A read at an offset; on a handle opened for synchronous use it
        // finishes before ReadFile returns.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((end.length - 1) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((end.length - 1) >> 32);
        char last = '\n';
        DWORD got = 0;
        if (!::ReadFile(handle, &last, 1, &got, &at)) return last_error();
        end.ends_a_line = got == 0 || last == '\n';
    }
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_END)) return last_error();
    return end;
}

Status sync(std::intptr_t file) {
    if (!::FlushFileBuffers(as_handle(file))) return last_error();
    return {};
}

Status cut_back(std::intptr_t file, std::uint64_t length) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!::SetFilePointerEx(as_handle(file), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(as_handle(file))) {
        return last_error();
    }
    return {};
}

}  // namespace line_append

Status append_line_locked(const fs::path& path, std::string_view line, const FileWrite& write) {
    return append_line_locked(path, line, write, LockWait{});
}

Status append_line_locked(const fs::path& path, std::string_view line, const FileWrite& write, const LockWait& wait) {
    Result<UniqueHandle> file = open_file(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (!file) {
        // A directory cannot be opened this way at all.
        const DWORD attributes = ::GetFileAttributesW(windows::extended_path(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return not_a_regular_file(path, "a directory");
        }
        return std::move(file).error();
    }
    if (Status regular = require_regular_file(as_intptr(file->get()), path); !regular) return regular;
    HANDLE handle = file->get();
    if (Status locked = wait_for_lock([handle] { return windows::try_append_lock(handle, true); }, wait, path);
        !locked) {
        return locked;
    }
    Status result = line_append::append_under_lock(as_intptr(handle), line, write);
    windows::release_append_lock(handle);
    if (!result) return Error(result.error()).with_path(path);
    return {};
}

Result<OutputFile> OutputFile::create(const fs::path& path) {
    Result<UniqueHandle> file = create_or_truncate(path);
    if (!file) return std::move(file).error();
    return OutputFile(as_intptr(file->release()));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) ::CloseHandle(as_handle(handle_));
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (handle_ != -1) ::CloseHandle(as_handle(handle_));
}

Status OutputFile::write(std::string_view bytes) { return windows::write_all_handle(as_handle(handle_), bytes); }

}  // namespace platform
