/*
 * Checks an open descriptor with fstat and reports anything but a regular file as an
 * invalid-argument error naming its kind; a failing fstat returns its errno with the path.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/regular_file.hpp"

namespace platform {

Status require_regular_file(std::intptr_t file, const std::filesystem::path& path) {
    struct stat status {};
    if (::fstat(static_cast<int>(file), &status) != 0) return Error::from_errno(errno).with_path(path);
    // S_IFMT keeps only the file-type field, so permission bits never affect the comparison.
    const mode_t type = status.st_mode & S_IFMT;
    if (type == S_IFREG) return {};
    switch (type) {
        case S_IFDIR: return not_a_regular_file(path, "a directory");
        case S_IFIFO: return not_a_regular_file(path, "a FIFO");
        case S_IFCHR: return not_a_regular_file(path, "a character device");
        case S_IFBLK: return not_a_regular_file(path, "a block device");
        case S_IFSOCK: return not_a_regular_file(path, "a socket");
        default: return not_a_regular_file(path, "a special file");
    }
}

}  // namespace platform
