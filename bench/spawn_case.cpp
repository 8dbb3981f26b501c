/*
 * Runs the one case body both spawn suites share. It makes a temporary home, lays it out through
 * nimbrel_command, and runs `nimbrel new-alarm` with a body on standard input through run_command.
 * Then it decodes standard error lossily and checks first the exit status, then the scheduled
 * marker. The case count and zero-padded case names are also computed here.
 */
#include "bench/spawn_case.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/process.hpp"
#include "tests/support/isolated_home.hpp"
#include "tests/support/temp_dir.hpp"
#include "unicode/utf8.hpp"

namespace bench {

namespace {

// The program path is fixed at build time by the macro.
constexpr std::string_view kBuildTimeNimbrel = INTAKE_NIMBREL_BUILD_PATH;

}  // namespace

intake::CommandSpec nimbrel_command(const std::filesystem::path& home) {
    return intake::nimbrel_home_command(home, kBuildTimeNimbrel);
}

std::optional<std::string> spawn_case_failure() {
    platform::Result<intake::TempDirHandle> home = intake::make_temp_dir();
    if (!home) return "make_temp_dir: " + home.error().describe();
    intake::CommandSpec command = nimbrel_command(home->path());
    command.add_args({"new-alarm", "test-id", "+1h"}).set_stdin("stdin reminder body");
    platform::Result<intake::CommandResult> result = intake::run_command(command);
    if (!result) return "spawn nimbrel: " + result.error().describe();
    std::string err = unicode::decode_lossy(result->stderr_bytes);
    if (!result->success()) return "expected success; status=" + intake::status_form(result->exit_code) + " stderr=" + err;
    if (err.find("NEW-ALARM-SCHEDULED") == std::string::npos) return "expected scheduled status; stderr=" + err;
    return std::nullopt;
}

std::size_t spawn_case_count() {
    std::optional<std::string> value = platform::get_env("SPAWN_CASES");
    // A value that is not a number parses as 0, which gives a suite with no cases.
    return value ? static_cast<std::size_t>(std::strtoull(value->c_str(), nullptr, 10)) : 100;
}

std::string spawn_case_name(std::size_t index) {
    char digits[24];
    // For example, index 42 becomes "spawn_case_000042". Names sort in index order only up to
    // 999999, because wider numbers gain a seventh digit.
    std::snprintf(digits, sizeof digits, "%06zu", index);
    return "spawn_case_" + std::string(digits);
}

}  // namespace bench
