#include "runner/selection/shuffle.hpp"

#include <utility>

#include "runner/selection/siphash.hpp"

namespace runner {

std::uint64_t names_hash(std::span<const TestEntry> cases) {
    SipHasher13 hasher;
    hasher.write_u64(cases.size());
    for (const TestEntry& entry : cases) {
        // Every case is framed alike: a kind word before the name, a
        // terminator byte and an alignment word after it.
        hasher.write_u64(2);
        hasher.write(entry.name);
        hasher.write_u8(0xFF);
        hasher.write_u64(0);
    }
    return hasher.finish();
}

std::uint64_t next_shuffle_state(std::uint64_t state, std::uint64_t names_hash) {
    SipHasher13 hasher;
    hasher.write_u64(state);
    hasher.write_u64(names_hash);
    return hasher.finish();
}

void shuffle_cases(std::uint64_t seed, std::span<TestEntry> cases) {
    const std::size_t n = cases.size();
    if (n < 2) return;
    const std::uint64_t hash = names_hash(cases);
    std::uint64_t state = seed;
    // The last step (n - i == 1) draws a state too, though nothing can move.
    for (std::size_t i = 0; i < n; ++i) {
        state = next_shuffle_state(state, hash);
        const std::size_t j = i + static_cast<std::size_t>(state % (n - i));
        if (j != i) std::swap(cases[i], cases[j]);
    }
}

}  // namespace runner
