// Small registries for the selection tests: the suite's own, and a wider one
// with an ignored case, should-panic cases and benchmarks.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runner/entry.hpp"
#include "selftest/common/report_fixtures.hpp"

namespace selection_fixture {

// An empty BodyResult serves as the passing body. bench_pass takes a Bencher&, and that body type
// alone is what distinguishes a benchmark entry from a test entry here.
inline runner::BodyResult pass() { return std::nullopt; }
inline runner::BodyResult bench_pass(runner::Bencher&) { return std::nullopt; }

// The base for every builder below: an Integration case with a passing body. Each of the other
// builders changes exactly one field of it.
inline runner::TestEntry test_entry(std::string_view name) {
    runner::TestEntry entry;
    entry.name = name;
    entry.test_kind = runner::TestKind::Integration;
    entry.body = &pass;
    return entry;
}

inline runner::TestEntry ignored_entry(std::string_view name) {
    runner::TestEntry entry = test_entry(name);
    entry.ignore = true;
    return entry;
}

inline runner::TestEntry panicking_entry(std::string_view name, runner::ShouldPanic mode) {
    runner::TestEntry entry = test_entry(name);
    entry.should_panic = mode;
    return entry;
}

// Only the body changes, so the name and kind stay those of a test entry.
inline runner::TestEntry bench_entry(std::string_view name) {
    runner::TestEntry entry = test_entry(name);
    entry.body = &bench_pass;
    return entry;
}

using selftest::kMessageFile;
using selftest::kPositional;
using selftest::kStdin;

// The suite's registry, in name order.
inline const std::array<const runner::TestEntry*, 3> kSuite{&kMessageFile, &kPositional, &kStdin};

// These constants and the suite's entries are placed in kWide in name order, from alpha_bench to
// zeta_bench. The selection rows rely on that order and on the size of 8.
inline const runner::TestEntry kBenchAlpha = bench_entry("alpha_bench");
inline const runner::TestEntry kIgnoredSlow = ignored_entry("ignored_slow");
inline const runner::TestEntry kPanics = panicking_entry("panics_plain", runner::ShouldPanic::yes());
inline const runner::TestEntry kPanicsExpected =
    panicking_entry("panics_with_text", runner::ShouldPanic::with_expected("boom"));
inline const runner::TestEntry kBenchZeta = bench_entry("zeta_bench");

// A wider registry, in name order.
inline const std::array<const runner::TestEntry*, 8> kWide{
    &kBenchAlpha, &kIgnoredSlow, &kMessageFile, &kPanics, &kPanicsExpected, &kPositional, &kStdin, &kBenchZeta};

// The names in the same order, so that whole orders can be compared with EXPECT_EQ.
inline std::vector<std::string> names_of(const std::vector<runner::TestEntry>& entries) {
    std::vector<std::string> names;
    for (const runner::TestEntry& entry : entries) names.emplace_back(entry.name);
    return names;
}

}  // namespace selection_fixture
