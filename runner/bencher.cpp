#include "runner/bencher.hpp"

#include <algorithm>
#include <cmath>

namespace runner {

namespace {

constexpr std::size_t kSamples = 50;
constexpr std::chrono::nanoseconds kSampleTarget = std::chrono::milliseconds(2);

double median_of(std::vector<double> sorted) {
    std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace

void Bencher::measure_with(void* self, Batch batch) {
    // Grow the batch until one takes long enough for the clock to resolve it.
    std::uint64_t n = 1;
    while (batch(self, n) < kSampleTarget && n < (1ull << 40)) n *= 2;

    std::vector<double> per_iteration;
    per_iteration.reserve(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        per_iteration.push_back(static_cast<double>(batch(self, n).count()) / static_cast<double>(n));
    }
    std::sort(per_iteration.begin(), per_iteration.end());
    // Drop the outer 5% at each end: a few samples disturbed by the machine
    // should not widen the spread.
    std::size_t trim = kSamples / 20;
    std::vector<double> kept(per_iteration.begin() + trim, per_iteration.end() - trim);

    BenchmarkResult result;
    result.median_ns = median_of(kept);
    result.deviation_ns = kept.back() - kept.front();
    if (bytes_ > 0 && result.median_ns > 0) {
        // bytes per nanosecond * 1e9 / 1e6 = MB/s
        result.mb_per_s = static_cast<std::uint64_t>(std::llround(static_cast<double>(bytes_) * 1000.0 / result.median_ns));
    }
    result_ = result;
}

}  // namespace runner
