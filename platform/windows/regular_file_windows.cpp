/*
 * Checks that an open native handle is an ordinary disk file, and otherwise returns an error
 * naming the path and what the handle is instead: device, pipe, directory or special file.
 */
#include "platform/regular_file.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

Status require_regular_file(std::intptr_t file, const std::filesystem::path& path) {
    HANDLE handle = windows::as_handle(file);
    ::SetLastError(NO_ERROR);
    switch (::GetFileType(handle)) {
        case FILE_TYPE_DISK: break;
        case FILE_TYPE_CHAR: return not_a_regular_file(path, "a character device");
        case FILE_TYPE_PIPE: return not_a_regular_file(path, "a pipe");
        default:
            // GetFileType gives the unknown type both for an odd handle and on failure; clearing
            // the last error beforehand tells the two apart.
            if (::GetLastError() != NO_ERROR) return windows::last_error().with_path(path);
            return not_a_regular_file(path, "a special file");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return windows::last_error().with_path(path);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return not_a_regular_file(path, "a directory");
    return {};
}

}  // namespace platform
