// The spawn benchmark on our runner: SPAWN_CASES cases (default 100), each
// laying out an isolated home and running nimbrel as an intake case does.
// Every runner option works; bench/spawn_cost.sh times it against the same
// cases on GoogleTest.
#include <string>
#include <vector>

#include "bench/case_copies.hpp"
#include "bench/spawn_case.hpp"
#include "runner/capture/failure.hpp"

namespace {

runner::BodyResult spawn_case() {
    if (std::optional<std::string> failure = bench::spawn_case_failure()) runner::raise_case_failure(*failure);
    return std::nullopt;
}

}  // namespace

int main() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < bench::spawn_case_count(); ++i) names.push_back(bench::spawn_case_name(i));
    bench::run_case_copies(names, "bench\\spawn_suite.cpp", runner::TestKind::Integration, spawn_case);
    return 0;
}
