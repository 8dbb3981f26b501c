// Times selection and ordering over synthetic registries of 10^4, 10^5 and
// 10^6 names, to show that each step grows linearly with the registry.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/cli/options.hpp"
#include "runner/entry.hpp"
#include "runner/selection/case_order.hpp"
#include "runner/selection/select_cases.hpp"
#include "runner/selection/shuffle.hpp"

namespace {

// Both bodies pass by returning nothing. The one that takes a Bencher is given to benchmark
// entries.
runner::BodyResult pass() { return std::nullopt; }
runner::BodyResult bench_pass(runner::Bencher&) { return std::nullopt; }

// names holds the generated text that entries copies its names from. refs points at the elements
// of entries and serves as the runner's registry view.
struct Registry {
    std::vector<std::string> names;
    std::vector<runner::TestEntry> entries;
    std::vector<const runner::TestEntry*> refs;
};

// Names shaped like real ones: a module path and a case name, some ignored,
// one in a hundred a benchmark.
Registry make_registry(std::size_t count) {
    static const char* const kModules[] = {"intake", "parser", "alarm", "store", "network"};
    static const char* const kVerbs[] = {"accepts", "rejects", "retries", "parses", "times_out"};
    Registry registry;
    registry.names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // For example, i = 7 picks kModules[2] and kVerbs[(7 / 5) % 5 = 1], giving
        // "alarm::case_7_rejects_body".
        registry.names.push_back(std::string(kModules[i % 5]) + "::case_" + std::to_string(i) + "_" + kVerbs[(i / 5) % 5] +
                                 "_body");
    }
    registry.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        runner::TestEntry entry;
        entry.name = registry.names[i];
        // Indexes 0, 17, 34 and so on are ignored. Indexes 99, 199 and so on become benchmarks.
        entry.ignore = i % 17 == 0;
        entry.test_kind = runner::TestKind::Integration;
        if (i % 100 == 99) {
            entry.body = &bench_pass;
        } else {
            entry.body = &pass;
        }
        registry.entries.push_back(entry);
    }
    // refs is filled only after every push_back, so no later reallocation of entries can move the
    // entries it points at. Returning the struct moves the vectors, and the heap elements stay
    // where they were.
    for (const runner::TestEntry& entry : registry.entries) registry.refs.push_back(&entry);
    return registry;
}

// Best of `repeats` runs of `step`, each after a fresh, untimed `prepare`.
template <class Prepare, class Step>
double best_ms(int repeats, Prepare&& prepare, Step&& step) {
    // Starts far above any real time, so the first run always becomes the best.
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

void report(const char* step, std::size_t entries, double ms) {
    std::printf("  %-14s %9.2f ms  %7.1f ns/entry\n", step, ms, ms * 1e6 / static_cast<double>(entries));
}

void run(std::size_t count) {
    const Registry registry = make_registry(count);
    const runner::Registry view(registry.refs);

    runner::RunOptions options;
    // These are the options run passes to select_cases. The ignored and benchmark settings stop
    // those entries from being set aside before the filters and skips apply.
    options.filters = {"intake::", "alarm::", "rejects", "case_9"};
    options.skip = {"times_out", "_77"};
    options.ignored_mode = runner::IgnoredMode::Include;
    options.run_benchmarks = true;

    const auto nothing = [] {};
    std::vector<runner::TestEntry> selected;
    // Clearing selected before each round, outside the timed step, means each timed call assigns
    // into an empty vector.
    const double select_ms = best_ms(5, [&] { selected.clear(); }, [&] { selected = runner::select_cases(options, view); });

    // The same filters and skips when nothing matches: the matching alone,
    // without copying entries into the result.
    runner::RunOptions none_kept = options;
    // No generated name contains any of these strings. Every "case_" is followed by a digit, so
    // "case_x" never matches either.
    none_kept.filters = {"no::such", "nothing_here", "zzz", "case_x"};
    const double match_ms = best_ms(5, nothing, [&] { (void)runner::select_cases(none_kept, view); });

    std::uint64_t hash = 0;
    const double hash_ms = best_ms(5, nothing, [&] { hash = runner::names_hash(selected); });

    std::vector<runner::TestEntry> work;
    // Refilling work before each round makes every shuffle start from the same order with seed 42.
    const double shuffle_ms = best_ms(5, [&] { work = selected; }, [&] { runner::shuffle_cases(42, work); });

    std::vector<runner::TestEntry> order;
    // order_for_run takes work by move, so prepare has to copy selected back in before each round.
    const double order_ms = best_ms(
        5, [&] { work = selected; }, [&] { order = runner::order_for_run(std::move(work), true, 42); });

    // Printing the hash and the first ordered name keeps the results in use. The precision
    // argument bounds the name, and it is zero when order is empty.
    std::printf("%zu entries, %zu selected (hash %016llx, first %.*s)\n", count, selected.size(),
                static_cast<unsigned long long>(hash), static_cast<int>(order.empty() ? 0 : order[0].name.size()),
                order.empty() ? "" : order[0].name.data());
    report("select_cases", count, select_ms);
    report("  none kept", count, match_ms);
    // These three figures are divided by the selected count, not the registry size, since they
    // only see selected entries.
    report("names_hash", selected.size(), hash_ms);
    report("shuffle_cases", selected.size(), shuffle_ms);
    report("order_for_run", selected.size(), order_ms);
}

}  // namespace

int main() {
    // Three registry sizes, each ten times the last. For linear growth, the ns/entry figures
    // should stay about flat.
    for (std::size_t count : {10'000u, 100'000u, 1'000'000u}) run(count);
    return 0;
}
