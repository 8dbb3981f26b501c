/*
 * These checks cover SipHash-1-3 in two forms: the one-shot siphash13 and the incremental
 * SipHasher13. Published values are checked when fed whole and when split into pieces of every
 * size from 1 to 9. Integer writes must equal their little-endian bytes wherever they fall within
 * a block. finish must leave the running state intact, so writing can continue after it.
 */
#include "runner/selection/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using runner::SipHasher13;
using runner::siphash13;

// The input of length n is the bytes 0, 1, ..., n - 1.
std::string counting_bytes(std::size_t n) {
    // Lengths here stay below 64, so every value fits in a char.
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Published SipHash-1-3 values with the zero key for the counting inputs
// (lengths around every block boundary and the longest, 63).
const std::vector<std::pair<std::size_t, std::uint64_t>> kCountingVectors{
    {0, 0xd1fba762150c532cULL},  {1, 0x68a914128e01e473ULL},  {2, 0x010bac45c41e3669ULL},
    {3, 0x4d4c9a4a8ef6e0adULL},  {7, 0x2f098ab0c751325aULL},  {8, 0xead411e67ebe2eeaULL},
    {9, 0x75927f9d95124362ULL},  {15, 0xf30eb725bb91c9eaULL}, {16, 0x8972188433a5c5b7ULL},
    {17, 0x4883c49a2c009c1dULL}, {19, 0x091f4a3329f87d19ULL}, {24, 0x31185a47af932f3aULL},
    {32, 0x31ef8061c910629bULL}, {55, 0x5220d642b4a52110ULL}, {56, 0xa4f0cf4ba4adc016ULL},
    {63, 0x385d3e39e5f37359ULL},
};

TEST(SipHash13, MatchesPublishedValuesFedWhole) {
    for (const auto& [length, expected] : kCountingVectors) {
        EXPECT_EQ(siphash13(counting_bytes(length)), expected) << "length " << length;
    }
    EXPECT_EQ(siphash13("siphash"), 0x8264ceeccb16bcbeULL);
    EXPECT_EQ(siphash13("digest-sip_hash"), 0xce31007e34130c0aULL);
}

TEST(SipHash13, PiecesGiveTheSameResultAsTheWhole) {
    for (const auto& [length, expected] : kCountingVectors) {
        const std::string bytes = counting_bytes(length);
        // Pieces of 1 to 9 bytes are smaller than, equal to and larger than the 8-byte block, so
        // leftover bytes must carry from one write into the next. substr clamps the last piece to
        // what remains.
        for (std::size_t piece = 1; piece <= 9; ++piece) {
            SipHasher13 hasher;
            for (std::size_t at = 0; at < bytes.size(); at += piece) {
                hasher.write(std::string_view(bytes).substr(at, piece));
            }
            hasher.write("");  // an empty piece changes nothing
            EXPECT_EQ(hasher.finish(), expected) << "length " << length << " in pieces of " << piece;
        }
    }
}

TEST(SipHash13, IntegersEnterAsLittleEndianBytesAtAnyOffset) {
    // A word written after 0 to 8 loose bytes takes both the aligned and the
    // straddling path.
    for (std::size_t lead = 0; lead <= 8; ++lead) {
        std::string bytes = counting_bytes(lead);
        SipHasher13 hasher;
        for (char byte : bytes) hasher.write_u8(static_cast<std::uint8_t>(byte));
        // The low byte 01 must enter first, so the word matches the string's bytes 01 through 08.
        hasher.write_u64(0x0807060504030201ULL);
        // A byte after the word checks that the buffer position advanced by exactly eight.
        hasher.write_u8(0xFF);
        bytes += std::string("\x01\x02\x03\x04\x05\x06\x07\x08\xFF", 9);
        EXPECT_EQ(hasher.finish(), siphash13(bytes)) << "after " << lead << " bytes";
    }
}

// Writing the ninth byte after finish gives the length-9 value. finish therefore changes neither
// the buffered bytes nor the length count.
TEST(SipHash13, FinishLeavesTheHasherUsable) {
    SipHasher13 hasher;
    hasher.write(counting_bytes(8));
    EXPECT_EQ(hasher.finish(), 0xead411e67ebe2eeaULL);
    hasher.write(counting_bytes(9).substr(8));
    EXPECT_EQ(hasher.finish(), 0x75927f9d95124362ULL);
}

}  // namespace
