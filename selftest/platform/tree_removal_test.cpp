// The walk that removes a tree, on a tree in memory whose entries fail as a
// case says: what fails is passed, everything else goes, the walk ends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/tree_removal.hpp"

namespace {

// Entries by full path. A spec is "<kind>:<path>": d directory, f file,
// F a file that cannot be removed, U a directory that cannot be listed.
class MemoryTree {
public:
    using Char = char;
    // These constants, the two structs and the public members below are what remove_directory_tree
    // calls on the tree it is given.
    static constexpr char kSeparator = '/';
    static constexpr std::size_t kReserve = 0;

    // The names of a directory's direct children, taken when it is opened, with at as the cursor;
    // removals during the walk do not shift it.
    struct Listing {
        std::vector<std::string> names;
        std::size_t at = 0;
    };
    struct Entry {
        const char* name = nullptr;
        std::size_t length = 0;
        bool is_directory = false;
    };

    // "f:/r/a/x" becomes key "/r/a/x" with kind 'f'; substr(2) skips the kind and the colon. A
    // repeated path keeps the later kind.
    explicit MemoryTree(const std::vector<std::string>& specs) {
        for (const std::string& spec : specs) nodes_[spec.substr(2)] = spec[0];
    }

    // Counts every open, failed ones too, for the bound checked at the end. A child is a key under
    // "path/" with no further slash, so opening "/r" lists "a" for "/r/a" but not "/r/a/x". A
    // missing path gives no_such_file_or_directory and a 'U' gives permission_denied.
    std::error_code open(char* path, std::size_t, Listing& listing) {
        ++opened;
        auto found = nodes_.find(path);
        if (found == nodes_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
        if (found->second == 'U') return std::make_error_code(std::errc::permission_denied);
        const std::string prefix = std::string(path) + "/";
        for (const auto& [name, kind] : nodes_) {
            if (name.compare(0, prefix.size(), prefix) == 0 && name.find('/', prefix.size()) == std::string::npos) {
                listing.names.push_back(name.substr(prefix.size()));
            }
        }
        // next looks up kinds under dir_, so it reads the directory opened most recently.
        dir_ = path;
        return {};
    }
    bool next(Listing& listing, Entry& entry, std::error_code&) {
        if (listing.at == listing.names.size()) return false;
        const std::string& name = listing.names[listing.at++];
        entry.name = name.c_str();
        entry.length = name.size();
        const char kind = nodes_.at(dir_ + "/" + name);
        // A 'U' reads as a directory, so the walk tries to go into it and fails at open.
        entry.is_directory = kind == 'd' || kind == 'U';
        return true;
    }
    void close(Listing&) {}
    // All three removal hooks share remove, which does not tell files from directories.
    std::error_code remove_entry(Listing&, const Entry&, const char* path) { return remove(path); }
    std::error_code remove_empty_entry(Listing&, const Entry&, const char* path) { return remove(path); }
    std::error_code remove_directory(const char* path) { return remove(path); }
    static bool is_not_empty(std::error_code error) { return error == std::errc::directory_not_empty; }

    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const auto& [name, kind] : nodes_) names.push_back(name);
        return names;
    }
    int opened = 0;

private:
    // A missing path counts as removed and 'F' gives device_or_resource_busy. Otherwise the first
    // key after path is checked for the prefix "path/": removing "/r/a" while "/r/a/b" is still
    // there gives directory_not_empty.
    std::error_code remove(const std::string& path) {
        auto found = nodes_.find(path);
        if (found == nodes_.end()) return {};
        if (found->second == 'F') return std::make_error_code(std::errc::device_or_resource_busy);
        auto after = nodes_.upper_bound(path);
        if (after != nodes_.end() && after->first.compare(0, path.size() + 1, path + "/") == 0) {
            return std::make_error_code(std::errc::directory_not_empty);
        }
        nodes_.erase(found);
        return {};
    }

    std::map<std::string, char> nodes_;
    std::string dir_;
};

// capacity is the size of the path buffer in bytes; left lists the keys expected to remain, in map
// order; error is the code the walk should return.
struct WalkCase {
    const char* what;
    std::vector<std::string> tree;
    std::size_t capacity;
    std::vector<std::string> left;
    std::error_code error;
};

TEST(TreeRemovalTest, WhatFailsIsPassedAndEverythingElseGoes) {
    const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
    // In the buffer case, "/r/aaaa/bbbb/cccc" is 17 characters and does not fit in 16 bytes, so
    // that directory and its file stay with filename_too_long. "/r/y" still goes.
    const std::vector<WalkCase> cases = {
        {"nothing fails",
         {"d:/r", "d:/r/a", "f:/r/a/x", "d:/r/a/b", "f:/r/a/b/y", "d:/r/c", "f:/r/z", "d:/r/d", "d:/r/d/e"},
         64, {}, {}},
        {"a held file deep in the first of three subtrees",
         {"d:/r", "d:/r/a", "d:/r/a/b", "F:/r/a/b/held", "f:/r/a/b/y", "f:/r/a/x", "d:/r/b", "f:/r/b/x", "d:/r/c",
          "d:/r/c/d", "f:/r/c/d/x"},
         64, {"/r", "/r/a", "/r/a/b", "/r/a/b/held"}, busy},
        {"two subtrees that keep something, then one that does not",
         {"d:/r", "d:/r/a", "F:/r/a/held", "d:/r/b", "F:/r/b/held", "f:/r/b/x", "d:/r/c", "d:/r/c/d", "f:/r/c/d/x"},
         64, {"/r", "/r/a", "/r/a/held", "/r/b", "/r/b/held"}, busy},
        {"a directory that cannot be listed",
         {"d:/r", "U:/r/a", "f:/r/a/x", "d:/r/b", "f:/r/b/x"},
         64, {"/r", "/r/a", "/r/a/x"}, std::make_error_code(std::errc::permission_denied)},
        {"deeper than the path buffer holds",
         {"d:/r", "d:/r/aaaa", "d:/r/aaaa/bbbb", "d:/r/aaaa/bbbb/cccc", "f:/r/aaaa/bbbb/cccc/x", "f:/r/y"},
         16, {"/r", "/r/aaaa", "/r/aaaa/bbbb", "/r/aaaa/bbbb/cccc", "/r/aaaa/bbbb/cccc/x"},
         std::make_error_code(std::errc::filename_too_long)},
    };
    for (const WalkCase& c : cases) {
        MemoryTree tree(c.tree);
        std::string buffer(c.capacity, '\0');
        // The buffer starts as "/r" followed by zeros, and the walk is told the path is 2
        // characters long.
        buffer.replace(0, 2, "/r");
        std::vector<std::uint32_t> skips(c.capacity / 2);
        const std::error_code error =
            platform::detail::remove_directory_tree(tree, buffer.data(), 2, c.capacity, skips.data(), skips.size());
        EXPECT_EQ(error, c.error) << c.what << ": " << error.message();
        EXPECT_EQ(tree.left(), c.left) << c.what;
        // After the walk the buffer must be back to "/r", whatever it appended along the way.
        EXPECT_STREQ(buffer.c_str(), "/r") << c.what;
        // Each directory is listed once, and once more after each of its
        // subdirectories; a walk going round in circles lists far more.
        EXPECT_LE(tree.opened, 12) << c.what;
    }
}

}  // namespace
