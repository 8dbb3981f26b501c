// Reading compiled entries: both formats, and files that are not entries.
#include "terminfo/entry.hpp"

#include <gtest/gtest.h>

#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "selftest/terminfo/entry_bytes.hpp"

namespace terminfo_testing {
namespace {

EntrySpec sample_spec(std::uint16_t magic) {
    EntrySpec spec;
    spec.magic = magic;
    spec.names = "sample|sample-2|a sample terminal";  // with three booleans, a pad byte follows
    spec.booleans = {1, 0, -2};
    spec.numbers = {80, -1, -2, 24};
    spec.strings = {std::string("\x1b[m"), std::nullopt, std::string(""), std::string("\x1b[%p1%dm")};
    return spec;
}

TEST(TerminfoEntry, BothFormatsReadTheSameSections) {
    for (std::uint16_t magic : {kLegacyMagic, kExtendedNumberMagic}) {
        std::optional<terminfo::TerminfoEntry> entry = terminfo::parse_terminfo_entry(entry_bytes(sample_spec(magic)));
        ASSERT_TRUE(entry) << magic;
        EXPECT_EQ(entry->names, (std::vector<std::string>{"sample", "sample-2", "a sample terminal"}));
        EXPECT_EQ(entry->booleans, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(entry->numbers, (std::vector<std::optional<std::int32_t>>{80, std::nullopt, std::nullopt, 24}));
        ASSERT_EQ(entry->strings.size(), 4u);
        EXPECT_EQ(*entry->string_at(0), "\x1b[m");
        EXPECT_EQ(entry->string_at(1), nullptr);
        EXPECT_EQ(*entry->string_at(2), "");
        EXPECT_EQ(*entry->string_at(3), "\x1b[%p1%dm");
        EXPECT_EQ(entry->string_at(4), nullptr);
    }
}

TEST(TerminfoEntry, NumbersOfTheExtendedFormatTakeFourBytes) {
    EntrySpec spec = sample_spec(kExtendedNumberMagic);
    spec.numbers = {0x1000000, 256};
    std::optional<terminfo::TerminfoEntry> entry = terminfo::parse_terminfo_entry(entry_bytes(spec));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->numbers, (std::vector<std::optional<std::int32_t>>{0x1000000, 256}));
}

TEST(TerminfoEntry, WhatFollowsTheStringTableIsNotRead) {
    EntrySpec spec = sample_spec(kLegacyMagic);
    spec.after_table = std::string("\x01\x00\xff\x7f\xff\x7f\x00\x80garbage", 15);
    std::optional<terminfo::TerminfoEntry> entry = terminfo::parse_terminfo_entry(entry_bytes(spec));
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry->string_at(3), "\x1b[%p1%dm");
}

TEST(TerminfoEntry, ARealEntryOfThisSystem) {
    platform::Result<std::string> bytes = platform::read_file(platform::path_from_utf8("/lib/terminfo/x/xterm"));
    if (!bytes) GTEST_SKIP() << "no /lib/terminfo/x/xterm here";
    std::optional<terminfo::TerminfoEntry> entry = terminfo::parse_terminfo_entry(*bytes);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->names.front(), "xterm");
    EXPECT_EQ(entry->numbers.at(13), 8);  // colors#8
    EXPECT_EQ(*entry->string_at(terminfo::kExitAttributeMode), "\x1b(B\x1b[m");
    EXPECT_EQ(*entry->string_at(terminfo::kSetAForeground), "\x1b[3%p1%dm");
}

// Overwrites a little-endian 16-bit field.
std::string with_field(std::string bytes, std::size_t offset, std::int32_t value) {
    bytes[offset] = static_cast<char>(value & 0xff);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xff);
    return bytes;
}

TEST(TerminfoEntry, DamagedAndHostileFilesAreNoEntry) {
    const std::string good = entry_bytes(sample_spec(kLegacyMagic));
    ASSERT_TRUE(terminfo::parse_terminfo_entry(good));
    // The header's fields sit at 0 (magic), 2 (names), 4 (booleans),
    // 6 (numbers), 8 (strings) and 10 (table size).
    const std::size_t table_start = good.size() - 14;  // "\x1b[m\0" "\0" "\x1b[%p1%dm\0"
    std::string names_without_nul = good;
    names_without_nul[12 + sample_spec(kLegacyMagic).names.size()] = 'x';
    const std::string hostile[] = {
        "",
        good.substr(0, 11),
        with_field(good, 0, 0x1234),         // unknown magic
        with_field(good, 0, 0432 << 1),
        with_field(good, 2, -5),             // negative names size
        with_field(good, 4, 0x7fff),         // booleans past the end
        with_field(good, 6, 0x7fff),         // numbers past the end
        with_field(good, 8, 0x7fff),         // string offsets past the end
        with_field(good, 10, 0x7fff),        // table past the end
        with_field(good, 10, 13),            // the last string loses its NUL
        with_field(good, table_start - 2, 14),  // last string starts past the table
        with_field(good, table_start - 2, 0x7fff),
        names_without_nul,
        good + std::string(terminfo::kMaxTerminfoFileSize, '\0'),  // too large to be an entry
    };
    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        EXPECT_FALSE(terminfo::parse_terminfo_entry(hostile[i])) << "case " << i;
    }
}

TEST(TerminfoEntry, EveryTruncationOfARealEntryIsNoEntry) {
    platform::Result<std::string> bytes = platform::read_file(platform::path_from_utf8("/lib/terminfo/x/xterm"));
    if (!bytes) GTEST_SKIP() << "no /lib/terminfo/x/xterm here";
    // The user-defined section after the string table is not read, so
    // cutting it off still leaves an entry; cutting anything before does not.
    std::size_t header_and_sections = 12;
    auto field = [&](std::size_t offset) {
        return static_cast<std::size_t>(static_cast<unsigned char>((*bytes)[offset]) |
                                        static_cast<unsigned char>((*bytes)[offset + 1]) << 8);
    };
    header_and_sections += field(2) + field(4);
    header_and_sections += header_and_sections % 2;
    header_and_sections += 2 * field(6) + 2 * field(8) + field(10);
    ASSERT_LT(header_and_sections, bytes->size()) << "xterm has user-defined capabilities";
    for (std::size_t length = 0; length < header_and_sections; ++length) {
        EXPECT_FALSE(terminfo::parse_terminfo_entry(std::string_view(*bytes).substr(0, length))) << length;
    }
    EXPECT_TRUE(terminfo::parse_terminfo_entry(std::string_view(*bytes).substr(0, header_and_sections)));
}

}  // namespace
}  // namespace terminfo_testing
