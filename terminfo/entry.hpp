// One compiled terminal entry, read from the bytes of its file.
//
// A file holds a header of six little-endian 16-bit fields (magic, size of
// the names, count of booleans, count of numbers, count of string offsets,
// size of the string table), then those sections in that order, with a pad
// byte before the numbers when needed to put them on an even offset. The
// legacy format (magic 0432) stores numbers in 16 bits, the extended-number
// format (magic 01036) in 32 bits. Capabilities sit at fixed positions in
// each section. Anything after the string table (the user-defined
// capabilities) is not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminfo {

// Real entries take a few kB; a larger file is not an entry.
inline constexpr std::size_t kMaxTerminfoFileSize = 64 * 1024;

// Positions of the string capabilities we use.
inline constexpr std::size_t kExitAttributeMode = 39;  // sgr0
inline constexpr std::size_t kSetAForeground = 359;    // setaf

struct TerminfoEntry {
    // The names of the entry's first line ("xterm", ..., a description last).
    std::vector<std::string> names;
    std::vector<bool> booleans;
    // A number or string the entry lacks or cancels is nothing.
    std::vector<std::optional<std::int32_t>> numbers;
    std::vector<std::optional<std::string>> strings;

    // The string capability at a position, or nothing when the entry lacks
    // it or has fewer strings.
    const std::string* string_at(std::size_t index) const;
};

// The entry in a file's bytes, or nothing when they are not a well-formed
// entry: unknown magic, a negative count, a section or string past the end
// of the file, names without their terminating NUL, or a file larger than
// kMaxTerminfoFileSize.
std::optional<TerminfoEntry> parse_terminfo_entry(std::string_view bytes);

}  // namespace terminfo
