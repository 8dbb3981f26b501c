// POSIX: files written and read through descriptors, so every failure comes
// back with the system's error code.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/append_line_wait.hpp"
#include "platform/fs.hpp"
#include "platform/leftover_record.hpp"
#include "platform/line_append.hpp"
#include "platform/lock_wait.hpp"
#include "platform/posix/fd_io.hpp"
#include "platform/process.hpp"
#include "platform/regular_file.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Opens with close-on-exec, retrying on EINTR, then lifts the descriptor above the standard
// streams; a failure at either step is reported with the path. The permit lives only in this
// scope, so it is held while open runs.
Result<int> open_file(const fs::path& path, int flags, mode_t mode = 0666) {
    // A file that may be created waits for, or is refused by, the end of the process.
    std::optional<detail::CreationPermit> permit;
    // Only opens that may create a file take a permit; plain reads need none.
    if ((flags & O_CREAT) != 0 && !permit.emplace().granted()) return detail::process_is_ending(path);
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) fd = posix::above_standard_streams(fd);
    if (fd < 0) return Error::from_errno(errno).with_path(path);
    return fd;
}

}  // namespace

Result<fs::path> temp_directory() {
    // Not checked here: whatever goes wrong shows when a directory is made
    // in it, and that error names the path attempted. An empty TMPDIR is unset.
    std::optional<std::string> named = get_env("TMPDIR");
    // A set, non-empty TMPDIR wins; otherwise /tmp.
    if (named && !named->empty()) return fs::path(*named);
    return fs::path("/tmp");
}

Status create_directory(const fs::path& path) {
    const detail::CreationPermit permit;
    if (!permit.granted()) return detail::process_is_ending(path);
    return detail::create_directory_under_gate(path);
}

Status detail::create_directory_under_gate(const fs::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return Error::from_errno(errno).with_path(path);
    // The umask may have taken bits away; the owner keeps all of them.
    if (::chmod(path.c_str(), 0700) != 0) return Error::from_errno(errno).with_path(path);
    return {};
}

namespace {

// What is at a path, a link followed; nothing when there is nothing.
std::optional<mode_t> file_type(const fs::path& path) {
    struct stat status {};
    // Any stat failure, not only a missing file, gives nothing, so exists() is false for a path
    // that cannot be examined.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_mode & S_IFMT;
}

}  // namespace

Result<std::vector<fs::path>> directory_entries(const fs::path& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return Error::from_errno(errno).with_path(path);
    std::vector<fs::path> names;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno before each call is
        // what tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    // Saved before closedir, which may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0) return Error::from_errno(error).with_path(path);
    return names;
}

bool exists(const fs::path& path) { return file_type(path).has_value(); }

bool is_regular_file(const fs::path& path) { return file_type(path) == S_IFREG; }

bool is_directory(const fs::path& path) { return file_type(path) == S_IFDIR; }

Status write_file(const fs::path& path, std::string_view bytes) {
    // 0600 applies to a newly created file; an existing one keeps its mode and is truncated.
    Result<int> fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!fd) return std::move(fd).error();
    Status written = posix::write_all_fd(*fd, bytes);
    // Closed even when the write failed; a write error takes precedence over a close error, and
    // EINTR from close is not counted as a failure.
    int close_result = ::close(*fd);
    if (!written) return Error(written.error()).with_path(path);
    if (close_result != 0 && errno != EINTR) return Error::from_errno(errno).with_path(path);
    return {};
}

Result<std::string> read_file(const fs::path& path, std::size_t limit) {
    Result<int> fd = open_file(path, O_RDONLY);
    if (!fd) return std::move(fd).error();
    std::string contents;
    Status read = posix::read_to_end_fd(*fd, contents, limit);
    ::close(*fd);
    // Only complete contents are returned: on a read error what was read is dropped.
    if (!read) return Error(read.error()).with_path(path);
    return contents;
}

Status append_durably(const fs::path& path, std::string_view bytes) {
    Result<int> fd = open_file(path, O_WRONLY | O_CREAT | O_APPEND);
    if (!fd) return std::move(fd).error();
    // One write call: with O_APPEND the line lands whole at the end, even
    // beside other writers of the same file.
    ssize_t n;
    do {
        n = ::write(*fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    Status result;
    if (n < 0) {
        result = Error::from_errno(errno).with_path(path);
    } else if (static_cast<std::size_t>(n) != bytes.size()) {
        // A call that writes only part of the line is not retried: it is reported as no space on
        // the device.
        result = Error{std::make_error_code(std::errc::no_space_on_device), "short write", path};
    } else if (::fsync(*fd) != 0) {
        result = Error::from_errno(errno).with_path(path);
    }
    ::close(*fd);
    return result;
}

Result<std::size_t> write_once(std::intptr_t file, std::string_view bytes) {
    ssize_t n;
    do {
        n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Error::from_errno(errno);
    return static_cast<std::size_t>(n);
}

namespace line_append {

Result<FileEnd> file_end(std::intptr_t file) {
    const int fd = static_cast<int>(file);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return Error::from_errno(errno);
    // ends_a_line starts true, so an empty file counts as ending a line.
    FileEnd end{static_cast<std::uint64_t>(status.st_size), true};
    if (status.st_size > 0) {
        char last = '\n';
        // pread reads the last byte without moving the file offset; a read of zero bytes also
        // counts as ending a line.
        ssize_t got = ::pread(fd, &last, 1, status.st_size - 1);
        if (got < 0) return Error::from_errno(errno);
        end.ends_a_line = got == 0 || last == '\n';
    }
    // Opened for appending: every write goes to the end.
    return end;
}

Status sync(std::intptr_t file) {
    if (::fsync(static_cast<int>(file)) != 0) return Error::from_errno(errno);
    return {};
}

// Shortens the file to length bytes, retrying on EINTR.
Status cut_back(std::intptr_t file, std::uint64_t length) {
    int cut;
    do {
        cut = ::ftruncate(static_cast<int>(file), static_cast<off_t>(length));
    } while (cut != 0 && errno == EINTR);
    if (cut != 0) return Error::from_errno(errno);
    return {};
}

}  // namespace line_append

Status append_line_locked(const fs::path& path, std::string_view line, const FileWrite& write) {
    // Waits as a default-constructed LockWait says.
    return append_line_locked(path, line, write, LockWait{});
}

Status append_line_locked(const fs::path& path, std::string_view line, const FileWrite& write, const LockWait& wait) {
    // Not blocking on a FIFO or a device at the path, which is refused.
    Result<int> fd = open_file(path, O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY, 0600);
    if (!fd) {
        // Opening a directory for writing fails with EISDIR; that is reported as not a regular
        // file rather than as a raw system error.
        if (fd.error().code == std::errc::is_a_directory) return not_a_regular_file(path, "a directory");
        return std::move(fd).error();
    }
    // Checked on the open descriptor, not on the path, so what gets locked and written is what was
    // checked.
    Status result = require_regular_file(*fd, path);
    if (result) {
        result = wait_for_lock(
            [&fd]() -> Result<bool> {
                // A non-blocking try: false, EINTR included, means the lock is held elsewhere and
                // wait_for_lock decides whether and when to try again.
                if (::flock(*fd, LOCK_EX | LOCK_NB) == 0) return true;
                if (errno == EWOULDBLOCK || errno == EINTR) return false;
                return Error::from_errno(errno);
            },
            wait, path);
    }
    // Runs only when both the type check and the lock succeeded.
    if (result) result = line_append::append_under_lock(*fd, line, write);
    // Closing the descriptor releases the lock.
    ::close(*fd);
    // Every error leaves with the path attached.
    if (!result) return Error(result.error()).with_path(path);
    return {};
}

Result<OutputFile> OutputFile::create(const fs::path& path) {
    // Created or truncated; a new file gets 0666 narrowed by the umask.
    Result<int> fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!fd) return std::move(fd).error();
    return OutputFile(*fd);
}

// The moved-from object holds -1, so its destructor closes nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // Closes what this object held before taking other's descriptor; assigning to itself
        // changes nothing.
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Status OutputFile::write(std::string_view bytes) {
    return posix::write_all_fd(static_cast<int>(handle_), bytes);
}

}  // namespace platform
