// Hand-made compiled terminal entries, written byte by byte the way the
// entry compiler lays them out, for the reader's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace terminfo_testing {

inline constexpr std::uint16_t kLegacyMagic = 0432;
inline constexpr std::uint16_t kExtendedNumberMagic = 01036;

struct EntrySpec {
    std::uint16_t magic = kLegacyMagic;
    std::string names = "test|a hand-made entry";
    std::vector<std::int8_t> booleans;
    std::vector<std::int32_t> numbers;
    // An absent string is stored as offset -1.
    std::vector<std::optional<std::string>> strings;
    // What follows the string table: the user-defined capabilities.
    std::string after_table;
};

inline void put_le(std::string& out, std::int64_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

inline std::string entry_bytes(const EntrySpec& spec) {
    std::string table;
    std::vector<std::int32_t> offsets;
    for (const std::optional<std::string>& text : spec.strings) {
        offsets.push_back(text ? static_cast<std::int32_t>(table.size()) : -1);
        if (text) table += *text + '\0';
    }
    std::string out;
    put_le(out, spec.magic, 2);
    put_le(out, static_cast<std::int64_t>(spec.names.size() + 1), 2);
    put_le(out, static_cast<std::int64_t>(spec.booleans.size()), 2);
    put_le(out, static_cast<std::int64_t>(spec.numbers.size()), 2);
    put_le(out, static_cast<std::int64_t>(offsets.size()), 2);
    put_le(out, static_cast<std::int64_t>(table.size()), 2);
    out += spec.names + '\0';
    for (std::int8_t flag : spec.booleans) out += static_cast<char>(flag);
    if (out.size() % 2 != 0) out += '\0';
    for (std::int32_t number : spec.numbers) put_le(out, number, spec.magic == kExtendedNumberMagic ? 4 : 2);
    for (std::int32_t offset : offsets) put_le(out, offset, 2);
    return out + table + spec.after_table;
}

// An entry with only sgr0 (string 39) and setaf (string 359).
inline EntrySpec colour_entry(std::string setaf, std::string sgr0) {
    EntrySpec spec;
    spec.strings.resize(360);
    spec.strings[39] = std::move(sgr0);
    spec.strings[359] = std::move(setaf);
    return spec;
}

}  // namespace terminfo_testing
