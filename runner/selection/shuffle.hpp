// The shuffled start order: a reordering that depends only on the seed and on
// the names of the cases, in their registry order, so a seed reproduces the
// same order on every machine and in every run.
#pragma once

#include <cstdint>
#include <span>

#include "runner/entry.hpp"

namespace runner {

// SipHash-1-3 of: the number of cases as 8 bytes, then for each case the word
// 2, its name, the byte 0xFF and the word 0 (words as 8 bytes, least
// significant first).
std::uint64_t names_hash(std::span<const TestEntry> cases);

// The generator's next state: SipHash-1-3 of the state and the names hash,
// 8 bytes each.
std::uint64_t next_shuffle_state(std::uint64_t state, std::uint64_t names_hash);

// Reorders in place: for each position i, draw a new state and swap position
// i with i + state mod (n - i). Reads only the names. 0 or 1 cases keep their
// order.
void shuffle_cases(std::uint64_t seed, std::span<TestEntry> cases);

}  // namespace runner
