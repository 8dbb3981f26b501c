#include "runner/selection/case_order.hpp"

#include <span>
#include <utility>

#include "runner/selection/shuffle.hpp"

namespace runner {

std::vector<TestEntry> order_for_run(std::vector<TestEntry> selected, bool run_benchmarks,
                                     std::optional<std::uint64_t> seed) {
    std::vector<TestEntry> benchmarks;
    if (run_benchmarks) {
        // Set the benchmarks aside and close up the test cases; both keep
        // registry order. Only the benchmarks take extra room.
        std::size_t tests = 0;
        for (TestEntry& entry : selected) {
            if (entry.is_benchmark()) {
                benchmarks.push_back(std::move(entry));
            } else {
                if (&selected[tests] != &entry) selected[tests] = std::move(entry);
                ++tests;
            }
        }
        selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(tests), selected.end());
    }
    if (seed) shuffle_cases(*seed, selected);
    selected.insert(selected.end(), std::make_move_iterator(benchmarks.begin()),
                    std::make_move_iterator(benchmarks.end()));
    return selected;
}

}  // namespace runner
