// SipHash-1-3 with both key words zero and a 64-bit result: one compression
// round per 8-byte block and three finalization rounds.
//
// The hasher is incremental: feeding the same bytes whole or in any number of
// pieces gives the same result, so callers may frame their input from parts.
#pragma once

#include <cstdint>
#include <string_view>

namespace runner {

class SipHasher13 {
public:
    SipHasher13() = default;

    void write(std::string_view bytes);
    // The value as 8 bytes, least significant first.
    void write_u64(std::uint64_t value);
    void write_u8(std::uint8_t value);

    // The hash of everything written so far; the hasher may be fed further.
    std::uint64_t finish() const;

private:
    void absorb_block(std::uint64_t block);

    // The initial state is the constant words xored with the zero key.
    std::uint64_t v0_ = 0x736f6d6570736575ULL;
    std::uint64_t v1_ = 0x646f72616e646f6dULL;
    std::uint64_t v2_ = 0x6c7967656e657261ULL;
    std::uint64_t v3_ = 0x7465646279746573ULL;
    std::uint64_t pending_ = 0;   // bytes not yet in a whole block, little-endian
    unsigned pending_count_ = 0;  // how many of them, 0 to 7
    std::uint64_t length_ = 0;    // total bytes written; its low byte enters the last block
};

// The hash of one byte string, fed at once.
std::uint64_t siphash13(std::string_view bytes);

}  // namespace runner
