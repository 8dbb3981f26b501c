// POSIX: removing a tree. Entries go through the descriptor of the
// directory that holds them (unlinkat), and a directory is entered only with
// O_NOFOLLOW | O_DIRECTORY after its entry said it is one: a symbolic link is
// removed as the link, never followed. Directories are read into the space
// the caller gives (getdents64 where the system has it), so that a walk
// needs no memory beyond it: the end of a process that ran out of memory
// still removes its homes.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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

// The space: a counter per level, the path of where the walk is, and the
// entries of the directory it reads.
constexpr std::size_t kCapacity = PATH_MAX;
constexpr std::size_t kMaxDepth = kCapacity / 2;
constexpr std::size_t kSkipsSize = kMaxDepth * sizeof(std::uint32_t);
constexpr std::size_t kEntriesSize = 8192;

struct PosixTree {
    using Char = char;
    static constexpr char kSeparator = '/';
    static constexpr std::size_t kReserve = 0;

    struct Listing {
        int fd = -1;
        std::size_t at = 0;
        std::size_t filled = 0;
    };
    struct Entry {
        const char* name = nullptr;
        std::size_t length = 0;
        bool is_directory = false;
    };

    char* entries;

    std::error_code open(char* path, std::size_t, Listing& listing) noexcept {
        do {
            listing.fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (listing.fd < 0 && errno == EINTR);
        if (listing.fd < 0) return errno_code(errno);
        return {};
    }

    bool next(Listing& listing, Entry& entry, std::error_code& failed) noexcept {
        for (;;) {
            if (listing.at >= listing.filled) {
                const ssize_t got = ::getdents64(listing.fd, entries, kEntriesSize);
                if (got <= 0) {
                    if (got < 0) failed = errno_code(errno);
                    return false;
                }
                listing.at = 0;
                listing.filled = static_cast<std::size_t>(got);
            }
            const auto* found = reinterpret_cast<const dirent64*>(entries + listing.at);
            listing.at += found->d_reclen;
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
            if (::fstatat(listing.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                entry.is_directory = false;
            } else {
                entry.is_directory = S_ISDIR(status.st_mode);
            }
            return true;
        }
    }

    void close(Listing& listing) noexcept { ::close(listing.fd); }

    std::error_code remove_entry(Listing& listing, const Entry& entry, const char*) noexcept {
        return unless_missing(::unlinkat(listing.fd, entry.name, 0));
    }

    std::error_code remove_empty_entry(Listing& listing, const Entry& entry, const char*) noexcept {
        return unless_missing(::unlinkat(listing.fd, entry.name, AT_REMOVEDIR));
    }

    std::error_code remove_directory(const char* path) noexcept { return unless_missing(::rmdir(path)); }

    static bool is_not_empty(std::error_code error) noexcept {
        return error.value() == ENOTEMPTY || error.value() == EEXIST;
    }
};

}  // namespace

namespace detail {

const std::size_t kTreeRemovalSpace = kSkipsSize + kCapacity + kEntriesSize;

std::error_code remove_tree_within(const fs::path& path, void* space) noexcept {
    const char* native = path.c_str();
    struct stat status {};
    if (::lstat(native, &status) != 0) return unless_missing(-1);
    if (!S_ISDIR(status.st_mode)) return unless_missing(::unlink(native));

    const std::size_t length = std::strlen(native);
    if (length >= kCapacity) return errno_code(ENAMETOOLONG);
    auto* skips = static_cast<std::uint32_t*>(space);
    char* buffer = static_cast<char*>(space) + kSkipsSize;
    std::memcpy(buffer, native, length + 1);
    PosixTree tree{buffer + kCapacity};
    return remove_directory_tree(tree, buffer, length, kCapacity, skips, kMaxDepth);
}

}  // namespace detail

}  // namespace platform
