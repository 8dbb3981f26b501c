/*
 * Incremental SipHash-1-3 with a zero key: writes pack bytes into little-endian 8-byte blocks,
 * compress each whole block into the four state words, and hold up to seven leftover bytes in
 * pending_ until a later write completes them. finish works on a copy, so hashing may continue
 * afterwards.
 */
#include "runner/selection/siphash.hpp"

#include <bit>

namespace runner {
namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;
};

void sip_round(State& s) {
    s.v0 += s.v1;
    s.v1 = std::rotl(s.v1, 13);
    s.v1 ^= s.v0;
    s.v0 = std::rotl(s.v0, 32);
    s.v2 += s.v3;
    s.v3 = std::rotl(s.v3, 16);
    s.v3 ^= s.v2;
    s.v0 += s.v3;
    s.v3 = std::rotl(s.v3, 21);
    s.v3 ^= s.v0;
    s.v2 += s.v1;
    s.v1 = std::rotl(s.v1, 17);
    s.v1 ^= s.v2;
    s.v2 = std::rotl(s.v2, 32);
}

void compress(State& s, std::uint64_t block) {
    s.v3 ^= block;
    sip_round(s);
    s.v0 ^= block;
}

// Bytes are read one by one so the result does not depend on the machine's
// byte order or on alignment.
std::uint64_t load_le(const char* bytes) {
    std::uint64_t value = 0;
    // Reading from the last byte down makes bytes[0] the least significant: the bytes 01 02
    // followed by six zeros load as 0x0201.
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

}  // namespace

void SipHasher13::absorb_block(std::uint64_t block) {
    State s{v0_, v1_, v2_, v3_};
    compress(s, block);
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

void SipHasher13::write(std::string_view bytes) {
    length_ += bytes.size();
    std::size_t at = 0;
    // Complete a block begun by an earlier write.
    while (pending_count_ != 0 && at < bytes.size()) {
        pending_ |= std::uint64_t{static_cast<unsigned char>(bytes[at++])} << (8 * pending_count_);
        if (++pending_count_ == 8) {
            absorb_block(pending_);
            pending_ = 0;
            pending_count_ = 0;
        }
    }
    for (; bytes.size() - at >= 8; at += 8) absorb_block(load_le(bytes.data() + at));
    for (; at < bytes.size(); ++at) {
        pending_ |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * pending_count_++);
    }
}

void SipHasher13::write_u64(std::uint64_t value) {
    // With no partial block pending, the value's eight bytes form exactly one aligned block, so it
    // is absorbed directly; otherwise write splices its bytes in stream order.
    if (pending_count_ == 0) {
        length_ += 8;
        absorb_block(value);
        return;
    }
    char bytes[8];
    for (char& byte : bytes) {
        byte = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    write(std::string_view(bytes, sizeof bytes));
}

void SipHasher13::write_u8(std::uint8_t value) {
    const char byte = static_cast<char>(value);
    write(std::string_view(&byte, 1));
}

std::uint64_t SipHasher13::finish() const {
    State s{v0_, v1_, v2_, v3_};
    // The final block puts the pending bytes low and the length's low byte on top: after 9 bytes,
    // one byte is pending and 0x09 lands in bits 56 to 63.
    compress(s, pending_ | ((length_ & 0xFF) << 56));
    s.v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) sip_round(s);
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t siphash13(std::string_view bytes) {
    SipHasher13 hasher;
    hasher.write(bytes);
    return hasher.finish();
}

}  // namespace runner
