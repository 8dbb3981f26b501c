// TestEntry: one registered case as the runner sees it.
//
// Entries are constant data built into the executable. The runner copies them
// (selection may clear `ignore` on its copy) and never changes the originals.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace runner {

class Bencher;

enum class TestKind { Unit, Integration, Doc, Unknown };

// Whether a case passes only by failing, and optionally a text that its
// failure message must contain.
struct ShouldPanic {
    enum class Mode { No, Yes, YesWithExpected };
    Mode mode = Mode::No;
    std::string_view expected;

    static constexpr ShouldPanic no() { return {}; }
    static constexpr ShouldPanic yes() { return {Mode::Yes, {}}; }
    static constexpr ShouldPanic with_expected(std::string_view text) { return {Mode::YesWithExpected, text}; }
    constexpr bool any() const { return mode != Mode::No; }
};

// What a body returns: nothing for a pass, or a failure text.
using BodyResult = std::optional<std::string>;

// A plain test case: a function that takes no arguments.
using TestFn = BodyResult (*)();
// A benchmark: a function that takes the benchmark handle.
using BenchFn = BodyResult (*)(Bencher&);

using TestBody = std::variant<TestFn, BenchFn>;

struct TestEntry {
    std::string_view name;
    bool ignore = false;
    std::optional<std::string_view> ignore_message;
    std::string_view source_path;
    std::uint64_t start_line = 0;
    std::uint64_t start_col = 0;
    std::uint64_t end_line = 0;
    std::uint64_t end_col = 0;
    ShouldPanic should_panic;
    bool compile_fail = false;
    bool compile_only = false;
    TestKind test_kind = TestKind::Unknown;
    TestBody body = static_cast<TestFn>(nullptr);

    bool is_benchmark() const { return std::holds_alternative<BenchFn>(body); }
    // "benchmark" or "test", as listings and reports name the kind of entry.
    std::string_view kind_word() const { return is_benchmark() ? "benchmark" : "test"; }
};

// The registry as handed to the runner: constant references, in name order.
using Registry = std::span<const TestEntry* const>;

}  // namespace runner
