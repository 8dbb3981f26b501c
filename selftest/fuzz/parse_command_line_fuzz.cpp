// Fuzz target for the command line: the input's bytes, split at NUL, are the
// arguments (the first is the program's name). Inputs that are not UTF-8 are
// skipped, since the entry operation rejects them before parsing. The first
// byte also picks which environment variables are set.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/cli/parse.hpp"
#include "selftest/cli/outcome_check.hpp"
#include "unicode/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint8_t env_bits = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!unicode::is_valid_utf8(bytes)) return 0;

    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        args.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }

    runner::MapEnvironment env;
    if (env_bits & 1) env.set("TESTRUN_ALLOW_UNSTABLE", "");
    if (env_bits & 2) env.set("TESTRUN_NOCAPTURE", "0");
    if (env_bits & 4) env.set("TESTRUN_SHUFFLE", "");
    if (env_bits & 8) env.set("TESTRUN_SHUFFLE_SEED", (env_bits & 16) ? "x" : "+42");
    if (env_bits & 32) env.set("TESTRUN_TIME_UNIT", (env_bits & 64) ? "5,1" : "10,20");
    if (env_bits & 128) env.set("TESTRUN_TIME_DOCTEST", "1,2,3");

    runner::ParseOutcome outcome = runner::parse_command_line(args, env);
    if (auto problem = runner::testing::outcome_problem(args, outcome)) {
        std::fprintf(stderr, "malformed outcome: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
