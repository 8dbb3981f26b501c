#include "runner/selection/select_cases.hpp"

namespace runner {

bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
    for (const std::string& filter : filters) {
        if (exact ? name == filter : name.find(filter) != std::string_view::npos) return true;
    }
    return false;
}

std::vector<TestEntry> select_cases(const RunOptions& options, Registry registry) {
    // Pick first, copy once: entries are large, and growing a vector of them
    // would copy each several times over a big registry.
    std::vector<const TestEntry*> picked;
    for (const TestEntry* entry : registry) {
        if (!options.filters.empty() && !matches_any(entry->name, options.filters, options.filter_exact)) continue;
        if (!options.skip.empty() && matches_any(entry->name, options.skip, options.filter_exact)) continue;
        if (options.exclude_should_panic && entry->should_panic.any()) continue;
        if (options.ignored_mode == IgnoredMode::Only && !entry->ignore) continue;
        picked.push_back(entry);
    }

    std::vector<TestEntry> kept;
    kept.reserve(picked.size());
    for (const TestEntry* entry : picked) {
        TestEntry& copy = kept.emplace_back(*entry);
        if (options.ignored_mode != IgnoredMode::Normal) copy.ignore = false;
    }
    return kept;
}

}  // namespace runner
