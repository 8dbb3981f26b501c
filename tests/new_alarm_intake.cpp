// The new-alarm intake of nimbrel: three ways of handing it an alarm body.
//
// Each case runs nimbrel in an isolated home of its own and checks its exit
// code and the markers on its standard error. The registry at the end hands
// the cases to the test runner; positions name each case function below.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs.hpp"
#include "runner/capture/failure.hpp"
#include "runner/entry.hpp"
#include "runner/run/test_main.hpp"
#include "runner/termination.hpp"
#include "tests/support/command.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/isolated_home.hpp"
#include "tests/support/temp_dir.hpp"
#include "unicode/utf8.hpp"

namespace intake {
namespace {

namespace fs = std::filesystem;
using runner::raise_case_failure;

// The absolute path of nimbrel as the build reported it; only settings.json
// shows it. The command itself finds nimbrel at run time.
constexpr std::string_view kBuildTimeNimbrel = INTAKE_NIMBREL_BUILD_PATH;

// Lays out the isolated home for nimbrel and returns a command for it with
// the home's environment and no arguments yet.
CommandSpec nimbrel_command(const fs::path& home) { return nimbrel_home_command(home, kBuildTimeNimbrel); }

CommandResult run_nimbrel(const CommandSpec& command) {
    platform::Result<CommandResult> result = run_command(command);
    if (!result) raise_case_failure("spawn nimbrel: " + result.error().describe());
    return std::move(result).value();
}

bool contains(std::string_view text, std::string_view marker) { return text.find(marker) != std::string_view::npos; }

void stdin_body_accepted() {
    TempDirHandle home = expect_ok(make_temp_dir());
    CommandResult result;
    {
        CommandSpec command = nimbrel_command(home.path());
        command.add_args({"new-alarm", "test-id", "+1h"}).set_stdin("stdin reminder body");
        result = run_nimbrel(command);
    }
    std::string out = unicode::decode_lossy(result.stdout_bytes);
    std::string err = unicode::decode_lossy(result.stderr_bytes);
    if (!result.success()) {
        raise_case_failure("expected success; status=" + status_form(result.exit_code) + " stdout=" + out +
                           " stderr=" + err);
    }
    if (!contains(err, "NEW-ALARM-SCHEDULED")) raise_case_failure("expected scheduled status; stderr=" + err);
}

void message_file_body_accepted() {
    TempDirHandle home = expect_ok(make_temp_dir());
    fs::path message_file = home.path() / "msg.txt";
    expect_ok(platform::write_file(message_file, "reminder from file\n"));
    CommandResult result;
    {
        CommandSpec command = nimbrel_command(home.path());
        command.add_args({"new-alarm", "test-id", "+1h", "--message-file"}).add_arg(message_file);
        result = run_nimbrel(command);
    }
    std::string err = unicode::decode_lossy(result.stderr_bytes);
    if (!result.success()) {
        raise_case_failure("expected success; status=" + status_form(result.exit_code) + " stderr=" + err);
    }
    if (!contains(err, "NEW-ALARM-SCHEDULED")) raise_case_failure("expected scheduled status; stderr=" + err);
}

void positional_mangled_body_rejected() {
    TempDirHandle home = expect_ok(make_temp_dir());
    CommandResult result;
    {
        CommandSpec command = nimbrel_command(home.path());
        command.add_args({"new-alarm", "test-id", "+1h", "--", "C:/Program Files/Git/gsd-plan-phase 19"});
        result = run_nimbrel(command);
    }
    std::string err = unicode::decode_lossy(result.stderr_bytes);
    if (result.success()) raise_case_failure("expected non-zero exit; stderr=" + err);
    if (!contains(err, "MSYS-mangled") && !contains(err, "NEW-ALARM-INVALID")) {
        raise_case_failure("expected rejection diagnostic; stderr=" + err);
    }
}

// Where each case function's name stands in this file: line, and the column
// of its first character (every name follows "void ").
constexpr std::string_view kSourcePath = "tests\\new_alarm_intake.cpp";
constexpr std::uint64_t kNameColumn = 6;

constexpr runner::TestEntry intake_case(std::string_view name, std::uint64_t line, runner::TestFn body) {
    return runner::TestEntry{
        .name = name,
        .ignore = false,
        .ignore_message = std::nullopt,
        .source_path = kSourcePath,
        .start_line = line,
        .start_col = kNameColumn,
        .end_line = line,
        .end_col = kNameColumn + name.size(),
        .should_panic = runner::ShouldPanic::no(),
        .compile_fail = false,
        .compile_only = false,
        .test_kind = runner::TestKind::Integration,
        .body = body,
    };
}

constexpr runner::TestEntry kMessageFileBodyAccepted =
    intake_case("message_file_body_accepted", 61, runner::body_shim<message_file_body_accepted>);
constexpr runner::TestEntry kPositionalMangledBodyRejected =
    intake_case("positional_mangled_body_rejected", 78, runner::body_shim<positional_mangled_body_rejected>);
constexpr runner::TestEntry kStdinBodyAccepted =
    intake_case("stdin_body_accepted", 44, runner::body_shim<stdin_body_accepted>);

}  // namespace

// The registry, in ascending byte order of the names.
constexpr std::array<const runner::TestEntry*, 3> kRegistry{
    &kMessageFileBodyAccepted,
    &kPositionalMangledBodyRejected,
    &kStdinBodyAccepted,
};

void run_suite() { runner::test_main(kRegistry); }

}  // namespace intake

int main() {
    intake::run_suite();
    return 0;
}
