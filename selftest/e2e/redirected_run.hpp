// Running a program with a standard output other than a pipe: a file such as
// /dev/full, or a terminal, through script(1).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/e2e/exe_run.hpp"

namespace e2e {

// Runs a program on top of a clean runner environment with its standard
// output written to the existing file at path.
inline ExeRun run_program_with_stdout_to(std::string_view path, std::filesystem::path program,
                                         std::vector<std::string> args, platform::EnvOverrides env = {}) {
    platform::ChildSpec spec{std::move(program), std::move(args), std::move(env), kRunnerVariables};
    spec.stdout_to = platform::path_from_utf8(path);
    return run_spec(spec);
}

// Runs build/bin/<name> with its standard output written to the file at path.
inline ExeRun run_exe_with_stdout_to(std::string_view path, std::string_view name, std::vector<std::string> args,
                                     platform::EnvOverrides env = {}) {
    return run_program_with_stdout_to(path, selftest::built_program(name), std::move(args), std::move(env));
}

// A word for a POSIX shell command line: between single quotes, with each
// single quote closed, escaped and reopened.
inline std::string shell_word(std::string_view word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a program (its path, or a name found on PATH, as text) on a
// pseudo-terminal. What it prints arrives with the terminal's line ends
// ("\r\n"), its standard error mixed in. Nothing when script(1) cannot be
// run here, as on Windows.
inline std::optional<ExeRun> run_program_on_terminal(std::string_view program, const std::vector<std::string>& args,
                                                     platform::EnvOverrides env = {}) {
    if (platform::kWindows) return std::nullopt;
    std::string command = "exec " + shell_word(program);
    for (const std::string& arg : args) command += " " + shell_word(arg);
    ExeRun run = run_program("script", {"--quiet", "--return", "--command", command, "/dev/null"}, std::move(env));
    if (run.code == 9999) return std::nullopt;
    return run;
}

// Runs build/bin/<name> on a pseudo-terminal.
inline std::optional<ExeRun> run_exe_on_terminal(std::string_view name, const std::vector<std::string>& args,
                                                 platform::EnvOverrides env = {}) {
    return run_program_on_terminal(bin(name), args, std::move(env));
}

}  // namespace e2e
