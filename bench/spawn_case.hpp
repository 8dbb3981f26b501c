// One case of the spawn benchmark, run the way the intake suite's
// standard-input case runs: an isolated home, `nimbrel new-alarm` with a body
// on standard input through run_command, the exit code and the marker
// checked. Both benchmark suites (on our runner and on GoogleTest) run this
// same body, so that only the runner differs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/command.hpp"

namespace bench {

// Runs one case and returns its failure text, or nothing when it passed.
// Laying out the home fails through the suite's own failure, which
// GoogleTest reports as an exception thrown by the test.
std::optional<std::string> spawn_case_failure();

// Lays out home for nimbrel, as the intake suite does, and returns a command
// for it without arguments.
intake::CommandSpec nimbrel_command(const std::filesystem::path& home);

// How many cases a benchmark suite holds: SPAWN_CASES, default 100.
std::size_t spawn_case_count();

// The name of case `index`, zero-padded so that names sort in index order.
std::string spawn_case_name(std::size_t index);

}  // namespace bench
