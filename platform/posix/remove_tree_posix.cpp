// POSIX: removing a tree. Entries go through the descriptor of the
// directory that holds them (unlinkat), and a directory is entered only with
// O_NOFOLLOW | O_DIRECTORY after its entry said it is one: a symbolic link is
// removed as the link, never followed.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs.hpp"
#include "platform/tree_removal.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::error_code errno_code(int value) { return {value, std::generic_category()}; }

// A missing entry is one less to remove.
std::error_code unless_missing(int result) {
    if (result == 0 || errno == ENOENT) return {};
    return errno_code(errno);
}

struct PosixTree {
    using Char = char;
    static constexpr char kSeparator = '/';
    static constexpr std::size_t kReserve = 0;

    struct Listing {
        DIR* dir = nullptr;
    };
    struct Entry {
        const char* name = nullptr;
        std::size_t length = 0;
        bool is_directory = false;
    };

    std::error_code open(char* path, std::size_t, Listing& listing) noexcept {
        int fd;
        do {
            fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return errno_code(errno);
        listing.dir = ::fdopendir(fd);
        if (listing.dir == nullptr) {
            const int error = errno;
            ::close(fd);
            return errno_code(error);
        }
        return {};
    }

    bool next(Listing& listing, Entry& entry, std::error_code& failed) noexcept {
        for (;;) {
            errno = 0;
            const dirent* found = ::readdir(listing.dir);
            if (found == nullptr) {
                if (errno != 0) failed = errno_code(errno);
                return false;
            }
            const char* name = found->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            entry.name = name;
            entry.length = std::strlen(name);
            if (found->d_type != DT_UNKNOWN) {
                entry.is_directory = found->d_type == DT_DIR;
                return true;
            }
            // Not every file system says what an entry is: ask, without
            // following a link.
            struct stat status {};
            if (::fstatat(::dirfd(listing.dir), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                entry.is_directory = false;
            } else {
                entry.is_directory = S_ISDIR(status.st_mode);
            }
            return true;
        }
    }

    void close(Listing& listing) noexcept { ::closedir(listing.dir); }

    std::error_code remove_entry(Listing& listing, const Entry& entry, const char*) noexcept {
        return unless_missing(::unlinkat(::dirfd(listing.dir), entry.name, 0));
    }

    std::error_code remove_empty_entry(Listing& listing, const Entry& entry, const char*) noexcept {
        return unless_missing(::unlinkat(::dirfd(listing.dir), entry.name, AT_REMOVEDIR));
    }

    std::error_code remove_directory(const char* path) noexcept { return unless_missing(::rmdir(path)); }

    static bool is_not_empty(std::error_code error) noexcept {
        return error.value() == ENOTEMPTY || error.value() == EEXIST;
    }
};

}  // namespace

std::error_code remove_tree_quietly(const fs::path& path) noexcept {
    const char* native = path.c_str();
    struct stat status {};
    if (::lstat(native, &status) != 0) return unless_missing(-1);
    if (!S_ISDIR(status.st_mode)) return unless_missing(::unlink(native));

    // One block for the walk: the path of where it is, and a counter per level.
    constexpr std::size_t kCapacity = PATH_MAX;
    constexpr std::size_t kMaxDepth = kCapacity / 2;
    const std::size_t length = std::strlen(native);
    if (length >= kCapacity) return errno_code(ENAMETOOLONG);
    void* block = std::malloc(kCapacity + kMaxDepth * sizeof(std::uint32_t));
    if (block == nullptr) return errno_code(ENOMEM);
    auto* skips = static_cast<std::uint32_t*>(block);
    char* buffer = static_cast<char*>(block) + kMaxDepth * sizeof(std::uint32_t);
    std::memcpy(buffer, native, length + 1);
    PosixTree tree;
    const std::error_code result = detail::remove_directory_tree(tree, buffer, length, kCapacity, skips, kMaxDepth);
    std::free(block);
    return result;
}

}  // namespace platform
