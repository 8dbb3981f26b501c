// Files and directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/result.hpp"

namespace platform {

// The system's temporary directory for the current user, as the system
// reports it (may be relative; callers make it absolute).
Result<std::filesystem::path> temp_directory();
Result<std::filesystem::path> current_directory();

// Creates one directory, private to the user: 0700 whatever the umask on
// POSIX; on Windows it takes its parent's protection. Its parent must exist.
// An existing entry at the path fails with the AlreadyExists kind.
Status create_directory(const std::filesystem::path& path);
// Creates a directory and any missing parents; an existing directory is fine.
Status create_directories(const std::filesystem::path& path);
// Removes a directory with everything in it, or the file or link at path;
// nothing there is fine. A link inside is removed as the link: what it points
// to is never entered. The removal goes on past an entry that fails, and
// fails with the first error; on Windows a read-only entry loses that
// attribute first, and a removal that fails is tried again a few times
// within a second.
Status remove_tree(const std::filesystem::path& path);
// The same with nothing but the error's code: it allocates one buffer (a
// failing allocation is an error too) and never throws, for the ways out of
// the process.
std::error_code remove_tree_quietly(const std::filesystem::path& path) noexcept;

// The names of what a directory holds, in no particular order.
Result<std::vector<std::filesystem::path>> directory_entries(const std::filesystem::path& path);

// What is at a path. A link counts as what it points to; on Windows it
// counts as itself (a file, or a directory).
bool exists(const std::filesystem::path& path);
bool is_regular_file(const std::filesystem::path& path);
bool is_directory(const std::filesystem::path& path);

// Writes a whole file, creating it (private to the user: 0600 on POSIX) or
// truncating an existing one.
Status write_file(const std::filesystem::path& path, std::string_view bytes);
// The whole file, or its first `limit` bytes when it is longer (an endless
// device such as /dev/zero included).
Result<std::string> read_file(const std::filesystem::path& path,
                              std::size_t limit = std::numeric_limits<std::size_t>::max());
// Appends bytes to a file (created when missing) with a single write, and
// flushes them to the storage device before returning.
Status append_durably(const std::filesystem::path& path, std::string_view bytes);

// One write call of the system on an open file, at its current position: it
// may write fewer bytes than asked. The file is the native handle (a
// descriptor on POSIX).
Result<std::size_t> write_once(std::intptr_t file, std::string_view bytes);
// How append_line_locked writes; replaceable so that tests can make a write
// come up short or fail part way, as on a full disk.
using FileWrite = std::function<Result<std::size_t>(std::intptr_t file, std::string_view bytes)>;

// Appends `line` and a line feed to a file of lines, creating the file when
// missing (readable and writable by its owner only, where the system has
// such permissions). Anything at the path that is not a regular file is
// refused, without blocking on it. Appenders take turns under an exclusive
// lock on the file (waited for up to LockWait's default limit), and readers
// that take the shared one (platform/locked_reader.hpp) wait for the line to
// be whole; other readers are not held up. When the file ends in a partial
// line (a writer that failed part way), the new line starts with a line feed
// of its own, so nothing is appended onto the damaged one. On success the
// line is on the storage device, whole; on any failure the file is cut back
// to the length it had, and left as it was.
Status append_line_locked(const std::filesystem::path& path, std::string_view line, const FileWrite& write = write_once);

// Text is no path: a path is made from text with path_from_utf8
// (platform/path_text.hpp), never by an implicit conversion, which on some
// platforms goes through a narrow code page and breaks non-ASCII names.
Status create_directory(const std::string&) = delete;
Status create_directories(const std::string&) = delete;
Status remove_tree(const std::string&) = delete;
std::error_code remove_tree_quietly(const std::string&) = delete;
Result<std::vector<std::filesystem::path>> directory_entries(const std::string&) = delete;
bool exists(const std::string&) = delete;
bool is_regular_file(const std::string&) = delete;
bool is_directory(const std::string&) = delete;
Status write_file(const std::string&, std::string_view) = delete;
Result<std::string> read_file(const std::string&) = delete;
Result<std::string> read_file(const std::string&, std::size_t) = delete;
Status append_durably(const std::string&, std::string_view) = delete;
Status append_line_locked(const std::string&, std::string_view) = delete;

// A file opened for writing, created or truncated; closed when dropped.
class OutputFile {
public:
    static Result<OutputFile> create(const std::filesystem::path& path);
    static Result<OutputFile> create(const std::string&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    Status write(std::string_view bytes);

private:
    explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};

}  // namespace platform
