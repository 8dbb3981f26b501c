// The spawn benchmark on our runner: SPAWN_CASES cases (default 100), each
// laying out an isolated home and running nimbrel as an intake case does.
// Every runner option works; bench/spawn_cost.sh times it against the same
// cases on GoogleTest.
#include <string>
#include <vector>

#include "bench/spawn_case.hpp"
#include "runner/capture/failure.hpp"
#include "runner/run/test_main.hpp"

namespace {

runner::BodyResult spawn_case() {
    if (std::optional<std::string> failure = bench::spawn_case_failure()) runner::raise_case_failure(*failure);
    return std::nullopt;
}

}  // namespace

int main() {
    std::size_t count = bench::spawn_case_count();
    std::vector<std::string> names(count);
    std::vector<runner::TestEntry> entries(count);
    std::vector<const runner::TestEntry*> registry(count);
    for (std::size_t i = 0; i < count; ++i) {
        names[i] = bench::spawn_case_name(i);
        entries[i].name = names[i];
        entries[i].source_path = "bench\\spawn_suite.cpp";
        entries[i].test_kind = runner::TestKind::Integration;
        entries[i].body = runner::TestFn(spawn_case);
        registry[i] = &entries[i];
    }
    runner::test_main(registry);
    return 0;
}
