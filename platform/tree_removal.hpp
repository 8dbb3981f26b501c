// The walk that empties a directory and removes it, shared by both
// operating systems' removers (platform/*/remove_tree_*.cpp).
//
// It holds one directory open at a time, so that it still works with a
// single descriptor to spare, and it keeps the path of where it is in one
// buffer the caller hands it, so that it allocates nothing and never throws.
// It never enters a link: the system's half says which entries are real
// directories, and removes everything else as the entry itself.
//
// To enter a subdirectory it closes the directory it is in; back from it, it
// reads that directory again from the start. An entry that fails is passed
// and tried once more on each reading, and a subdirectory that could not be
// emptied is counted, per level, so that the walk passes it from then on:
// the walk always ends, whatever fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace platform::detail {

// Each operating system's remover (platform/fs.hpp, remove_tree_quietly)
// works within a space of this many bytes, aligned as malloc aligns, that
// the caller provides: the leftover record keeps one aside for the end of
// the process, when there may be no memory to be had.
extern const std::size_t kTreeRemovalSpace;
std::error_code remove_tree_within(const std::filesystem::path& path, void* space) noexcept;

// Bounds one walk, should something keep filling the tree as it goes.
inline constexpr std::size_t kMaxDirectoriesOpened = 1u << 20;

// What the walk asks of a system (Tree):
//   using Char;                     the path's code unit
//   static constexpr Char kSeparator;
//   static constexpr std::size_t kReserve;   code units open() may append
//   struct Listing;                 an open directory
//   struct Entry { const Char* name; std::size_t length; bool is_directory; ... };
//   std::error_code open(Char* path, std::size_t length, Listing&)
//   bool next(Listing&, Entry&, std::error_code& failed)   . and .. left out
//   void close(Listing&)
//   std::error_code remove_entry(Listing&, const Entry&, const Char* path)        not a directory
//   std::error_code remove_empty_entry(Listing&, const Entry&, const Char* path)  a directory, if empty
//   std::error_code remove_directory(const Char* path)                            the one just emptied
//   static bool is_not_empty(std::error_code)
// Every call is noexcept; a missing entry counts as removed. path is
// NUL-terminated and names the entry (or directory) in question.

// Empties the directory whose path fills path[0, length) and removes it.
// capacity is the buffer's size in code units; skips has room for
// max_depth counters. Returns the first error met, or none when the
// directory is gone. On return path holds the directory's path again.
template <class Tree>
std::error_code remove_directory_tree(Tree& tree, typename Tree::Char* path, std::size_t length, std::size_t capacity,
                                      std::uint32_t* skips, std::size_t max_depth) noexcept {
    using Char = typename Tree::Char;
    std::error_code first;
    const auto note = [&first](std::error_code error) {
        if (error && !first) first = error;
    };
    const std::size_t root_length = length;
    std::size_t depth = 0;
    skips[0] = 0;
    for (std::size_t opened = 0;; ++opened) {
        if (opened == kMaxDirectoriesOpened) {
            note(std::make_error_code(std::errc::resource_unavailable_try_again));
            break;
        }
        bool entered = false;
        typename Tree::Listing listing;
        if (std::error_code refused = tree.open(path, length, listing)) {
            note(refused);
        } else {
            std::uint32_t to_pass = skips[depth];
            typename Tree::Entry entry;
            std::error_code failed;
            while (tree.next(listing, entry, failed)) {
                if (length + 1 + entry.length + Tree::kReserve >= capacity) {
                    note(std::make_error_code(std::errc::filename_too_long));
                    continue;
                }
                path[length] = Tree::kSeparator;
                for (std::size_t i = 0; i < entry.length; ++i) path[length + 1 + i] = entry.name[i];
                const std::size_t entry_end = length + 1 + entry.length;
                path[entry_end] = Char(0);
                if (!entry.is_directory) {
                    note(tree.remove_entry(listing, entry, path));
                } else if (std::error_code kept = tree.remove_empty_entry(listing, entry, path); !kept) {
                    // It was empty, and is gone.
                } else if (!Tree::is_not_empty(kept)) {
                    note(kept);
                } else if (to_pass > 0) {
                    --to_pass;  // one this walk could not empty before
                } else if (depth + 1 >= max_depth) {
                    note(std::make_error_code(std::errc::filename_too_long));
                } else {
                    length = entry_end;
                    skips[++depth] = 0;
                    entered = true;
                    break;
                }
                path[length] = Char(0);
            }
            note(failed);
            tree.close(listing);
            if (entered) continue;
        }
        // What could go is gone: the directory itself goes, and the walk
        // goes back up to its parent.
        const std::error_code kept = tree.remove_directory(path);
        if (depth == 0) {
            if (!kept) return {};
            note(kept);
            break;
        }
        if (kept) {
            note(kept);
            ++skips[depth - 1];
        }
        --depth;
        while (length > root_length && path[length] != Tree::kSeparator) --length;
        path[length] = Char(0);
    }
    // Back at the top (a walk cut short leaves path deeper).
    length = root_length;
    path[length] = Char(0);
    return first;
}

}  // namespace platform::detail
