// Bencher: the handle a benchmark body receives.
//
// A body calls iter() with the code to measure. In a run with --bench the
// code is timed over many iterations; otherwise it runs once, as a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "runner/outcome.hpp"

namespace runner {

class Bencher {
public:
    enum class Mode { Once, Measure };
    explicit Bencher(Mode mode) : mode_(mode) {}

    template <class F>
    void iter(F&& code) {
        if (mode_ == Mode::Once) {
            code();
            return;
        }
        measure([&](std::uint64_t n) {
            auto start = std::chrono::steady_clock::now();
            for (std::uint64_t i = 0; i < n; ++i) code();
            return std::chrono::steady_clock::now() - start;
        });
    }

    // Bytes processed per iteration; gives the throughput in MB/s.
    void set_bytes(std::uint64_t bytes) { bytes_ = bytes; }

    // The measurement, when iter() measured something.
    std::optional<BenchmarkResult> result() const { return result_; }

private:
    using Batch = std::chrono::nanoseconds (*)(void*, std::uint64_t);
    template <class Run>
    void measure(Run run) {
        measure_with(&run, [](void* self, std::uint64_t n) {
            return std::chrono::duration_cast<std::chrono::nanoseconds>((*static_cast<Run*>(self))(n));
        });
    }
    void measure_with(void* self, Batch batch);

    Mode mode_;
    std::uint64_t bytes_ = 0;
    std::optional<BenchmarkResult> result_;
};

}  // namespace runner
