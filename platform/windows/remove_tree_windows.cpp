// Windows: removing a tree. Paths go to the system in the extended-length
// form, so that depth is no limit. A reparse point (a junction, a symbolic
// link) is removed as the link and never entered: entering it would remove
// what it points to, outside the tree. A read-only entry loses that
// attribute and is removed again. What another process holds open, what an
// indexer or a virus scanner reads for a moment, and a deletion still
// pending keep a directory from going: the walk goes on past such an entry,
// and the whole removal is tried again a few times, briefly.
#include <cstdint>
#include <cwchar>
#include <iterator>

#include "platform/fs.hpp"
#include "platform/tree_removal.hpp"
#include "platform/windows/long_path.hpp"
#include "platform/windows/win32.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::error_code win32_code(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

// A missing entry is one less to remove.
std::error_code unless_missing(BOOL removed) {
    if (removed) return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return win32_code(error);
}

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Clears the read-only attribute of what is not a link, and says whether
// there was one to clear.
bool cleared_read_only(const wchar_t* path, DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 || is_link(attributes)) {
        return false;
    }
    const DWORD rest = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    return ::SetFileAttributesW(path, rest == 0 ? FILE_ATTRIBUTE_NORMAL : rest) != 0;
}

std::error_code remove_file(const wchar_t* path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A link to a directory: removing it as a directory removes the link.
        return unless_missing(::RemoveDirectoryW(path));
    }
    std::error_code kept = unless_missing(::DeleteFileW(path));
    if (kept.value() == ERROR_ACCESS_DENIED && cleared_read_only(path, attributes)) {
        kept = unless_missing(::DeleteFileW(path));
    }
    return kept;
}

std::error_code remove_empty_directory(const wchar_t* path, DWORD attributes) {
    std::error_code kept = unless_missing(::RemoveDirectoryW(path));
    if (kept.value() == ERROR_ACCESS_DENIED && cleared_read_only(path, attributes)) {
        kept = unless_missing(::RemoveDirectoryW(path));
    }
    return kept;
}

struct WindowsTree {
    using Char = wchar_t;
    static constexpr wchar_t kSeparator = L'\\';
    // open() lists the directory as path\*.
    static constexpr std::size_t kReserve = 2;

    struct Listing {
        HANDLE find = INVALID_HANDLE_VALUE;
        WIN32_FIND_DATAW data{};
        bool first_unread = false;
    };
    struct Entry {
        const wchar_t* name = nullptr;
        std::size_t length = 0;
        bool is_directory = false;
        DWORD attributes = 0;
    };

    std::error_code open(wchar_t* path, std::size_t length, Listing& listing) noexcept {
        path[length] = L'\\';
        path[length + 1] = L'*';
        path[length + 2] = L'\0';
        listing.find = ::FindFirstFileExW(path, FindExInfoBasic, &listing.data, FindExSearchNameMatch, nullptr, 0);
        const DWORD error = ::GetLastError();
        path[length] = L'\0';
        if (listing.find != INVALID_HANDLE_VALUE) {
            listing.first_unread = true;
        } else if (error != ERROR_FILE_NOT_FOUND) {  // nothing listed at all: nothing to remove
            return win32_code(error);
        }
        return {};
    }

    bool next(Listing& listing, Entry& entry, std::error_code& failed) noexcept {
        if (listing.find == INVALID_HANDLE_VALUE) return false;
        for (;;) {
            if (!listing.first_unread && !::FindNextFileW(listing.find, &listing.data)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_NO_MORE_FILES) failed = win32_code(error);
                return false;
            }
            listing.first_unread = false;
            const wchar_t* name = listing.data.cFileName;
            if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
            entry.name = name;
            entry.length = std::wcslen(name);
            entry.attributes = listing.data.dwFileAttributes;
            entry.is_directory = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !is_link(entry.attributes);
            return true;
        }
    }

    void close(Listing& listing) noexcept {
        if (listing.find != INVALID_HANDLE_VALUE) ::FindClose(listing.find);
    }

    std::error_code remove_entry(Listing&, const Entry& entry, const wchar_t* path) noexcept {
        return remove_file(path, entry.attributes);
    }

    std::error_code remove_empty_entry(Listing&, const Entry& entry, const wchar_t* path) noexcept {
        return remove_empty_directory(path, entry.attributes);
    }

    std::error_code remove_directory(const wchar_t* path) noexcept {
        return remove_empty_directory(path, ::GetFileAttributesW(path));
    }

    static bool is_not_empty(std::error_code error) noexcept { return error.value() == ERROR_DIR_NOT_EMPTY; }
};

// Failures that may be gone a moment later.
bool may_pass(std::error_code error) {
    switch (error.value()) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_ACCESS_DENIED:  // also what a deletion still pending gives
        case ERROR_DELETE_PENDING:
        case ERROR_DIR_NOT_EMPTY:
            return true;
        default:
            return false;
    }
}

// The pauses between tries, in milliseconds: under a second in all.
constexpr DWORD kPauses[] = {10, 20, 50, 100, 200, 400};

// The space: a counter per level, and the path of where the walk is, up to
// the longest path in the extended-length form, and its NUL.
constexpr std::size_t kCapacity = 32768;
constexpr std::size_t kMaxDepth = kCapacity / 2;
constexpr std::size_t kSkipsSize = kMaxDepth * sizeof(std::uint32_t);

std::error_code remove_once(wchar_t* path, std::size_t length, std::uint32_t* skips) {
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return unless_missing(FALSE);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || is_link(attributes)) return remove_file(path, attributes);
    WindowsTree tree;
    return detail::remove_directory_tree(tree, path, length, kCapacity, skips, kMaxDepth);
}

}  // namespace

namespace detail {

const std::size_t kTreeRemovalSpace = kSkipsSize + kCapacity * sizeof(wchar_t);

std::error_code remove_tree_within(const fs::path& path, void* space) noexcept {
    auto* skips = static_cast<std::uint32_t*>(space);
    auto* buffer = reinterpret_cast<wchar_t*>(static_cast<char*>(space) + kSkipsSize);
    std::size_t length = windows::extended_path_into(path.c_str(), buffer, kCapacity);
    if (length == 0) return win32_code(::GetLastError());
    if (length >= kCapacity) return win32_code(ERROR_FILENAME_EXCED_RANGE);
    // Entries are joined on with a separator of their own.
    while (length > 7 && buffer[length - 1] == L'\\') buffer[--length] = L'\0';
    std::error_code result;
    for (std::size_t tries = 0;; ++tries) {
        result = remove_once(buffer, length, skips);
        if (!result || tries == std::size(kPauses) || !may_pass(result)) return result;
        ::Sleep(kPauses[tries]);
    }
}

}  // namespace detail

}  // namespace platform
