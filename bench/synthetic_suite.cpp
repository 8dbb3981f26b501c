// A suite of SYNTHETIC_CASES trivial cases (default 1,000) on the real
// runner, each printing SYNTHETIC_PRINT_BYTES bytes (default 0) through the
// capture. Every runner option works, so the runner's own cost per case can
// be measured: time it at two sizes and divide the difference.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/case_copies.hpp"
#include "platform/process.hpp"
#include "runner/capture/print.hpp"

namespace {

std::size_t setting(const char* name, std::size_t fallback) {
    std::optional<std::string> value = platform::get_env(name);
    return value ? static_cast<std::size_t>(std::strtoull(value->c_str(), nullptr, 10)) : fallback;
}

runner::BodyResult synthetic_case() {
    static const std::string payload(setting("SYNTHETIC_PRINT_BYTES", 0), 'p');
    if (!payload.empty()) runner::print_stdout(payload);
    return std::nullopt;
}

}  // namespace

int main() {
    std::size_t count = setting("SYNTHETIC_CASES", 1000);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back("synthetic_case_" + std::to_string(1000000 + i));

    bench::run_case_copies(names, "bench\\synthetic_suite.cpp", runner::TestKind::Unit, synthetic_case);
    return 0;
}
