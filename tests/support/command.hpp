// The command runner: finding a binary of this build, building a command for
// it, and running it to completion with every stream on a pipe.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pipe.hpp"
#include "platform/process.hpp"
#include "platform/result.hpp"

namespace intake {

// A command being built; each operation changes it in place and returns it.
struct CommandSpec {
    CommandSpec() = default;
    explicit CommandSpec(std::filesystem::path program_path, std::vector<std::string> arguments = {})
        : program(std::move(program_path)), args(std::move(arguments)) {}

    std::filesystem::path program;
    std::vector<std::string> args;
    platform::EnvOverrides env;                     // added to the inherited environment
    std::vector<std::string> env_removed;           // left out of the inherited environment
    std::optional<std::string> stdin_bytes;         // absent unless set_stdin is called
    // How long the child may run: absent, the deadline of the child-timeout
    // variable (child_timeout_variable()); zero, no deadline.
    std::optional<std::chrono::milliseconds> time_limit;

    CommandSpec& add_arg(std::string arg);
    CommandSpec& add_arg(const std::filesystem::path& arg);
    CommandSpec& add_args(std::initializer_list<std::string_view> list);
    CommandSpec& set_env(std::string name, std::string value);
    CommandSpec& remove_env(std::string name);
    CommandSpec& set_stdin(std::string bytes);
};

struct CommandResult {
    std::uint32_t exit_code = 0;
    std::string stdout_bytes;
    std::string stderr_bytes;

    bool success() const { return exit_code == 0; }
};

// The located binary cannot be run: it is not an existing regular file, or
// (on Windows) it is a batch file, which runs through cmd.exe and would
// have its arguments read as commands.
struct LookupError {
    enum class Kind { NotAFile, BatchFile };
    Kind kind = Kind::NotAFile;
    std::filesystem::path path;
    std::string variable;  // a batch file's: the variable that named it

    // NotAFile("/path"), or BatchFile("C:\x.cmd") and what to do instead.
    std::string describe() const;
};

// What command_for_binary reads from the process, injectable for tests.
struct BinaryLookup {
    std::function<std::optional<std::string>(std::string_view)> env;  // raw value, or unset
    std::vector<std::pair<std::string, std::string>> env_entries;    // in environment order
    std::optional<std::filesystem::path> current_exe;
    std::optional<std::filesystem::path> current_directory;

    static BinaryLookup from_process();
};

// The binary path variable of a binary: TESTRUN_BIN_EXE_<name>.
std::string binary_path_variable(std::string_view name);
// The runner wrapper variable of the build's target.
std::string_view runner_wrapper_variable();

// A command for the named binary of this build (or for the runner wrapper
// around it). When no path for it is known at all, fails the calling case.
std::variant<CommandSpec, LookupError> command_for_binary(std::string_view name);
std::variant<CommandSpec, LookupError> command_for_binary(std::string_view name, const BinaryLookup& lookup);

// The variable that sets every child's deadline in whole seconds,
// TESTRUN_CHILD_TIMEOUT: 0 for none, 120 when unset.
std::string_view child_timeout_variable();
// The deadline a value of that variable gives (nothing: no deadline), or
// the message that rejects the value.
std::variant<std::optional<std::chrono::seconds>, std::string> child_timeout_from(
    const std::optional<std::string>& value);

// How long run_command waits for the helpers (the readers, the writer) once
// the child itself has exited: what it started may still hold the pipes.
inline constexpr std::chrono::seconds kHelperGrace{2};

// How run_command reads one output pipe; replaceable so tests can make a
// reader fail.
using StreamReader = std::function<void(platform::PipeEnd& pipe, std::string& bytes)>;

// Starts the command, feeds its standard input, collects both outputs and
// waits for it. Errors are those of starting the child or waiting for it.
// The calling case fails when the child runs past its deadline (the child
// and everything it started are ended then), when what it started still
// holds its pipes kHelperGrace after it exited (then ended too), or when
// the child-timeout variable holds no number of seconds.
platform::Result<CommandResult> run_command(const CommandSpec& command);
platform::Result<CommandResult> run_command(const CommandSpec& command, const StreamReader& reader);

// ExitStatus(ExitStatus(<code>)), the code in unsigned decimal.
std::string status_form(std::uint32_t exit_code);

}  // namespace intake
