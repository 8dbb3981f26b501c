// A benchmark suite of many copies of one case body, run on the runner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/entry.hpp"
#include "runner/run/test_main.hpp"

namespace bench {

// Registers one case per name (names in ascending order, as a registry
// keeps them), each running body, and hands them to the runner.
inline void run_case_copies(const std::vector<std::string>& names, std::string_view source_path, runner::TestKind kind,
                            runner::TestFn body) {
    std::vector<runner::TestEntry> entries(names.size());
    std::vector<const runner::TestEntry*> registry(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries[i].name = names[i];
        entries[i].source_path = source_path;
        entries[i].test_kind = kind;
        entries[i].body = body;
        registry[i] = &entries[i];
    }
    runner::test_main(registry);
}

}  // namespace bench
