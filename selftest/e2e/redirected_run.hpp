// Running a built executable with a standard output that the process layer
// cannot give it (it always hands a child pipes): a file such as /dev/full,
// through the shell, or a terminal, through script(1).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "selftest/e2e/exe_run.hpp"

namespace e2e {

// Runs build/bin/<name> with its standard output written to the file at path.
inline ExeRun run_exe_with_stdout_to(std::string_view path, std::string_view name, std::vector<std::string> args,
                                     platform::EnvOverrides env = {}) {
    std::vector<std::string> shell_args{"-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", std::string(path), bin(name)};
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    return run_program("/bin/sh", std::move(shell_args), std::move(env));
}

// A word for a POSIX shell command line: between single quotes, with each
// single quote closed, escaped and reopened.
inline std::string shell_word(std::string_view word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs build/bin/<name> on a pseudo-terminal. What it prints arrives with
// the terminal's line ends ("\r\n"), its standard error mixed in. Nothing
// when script(1) cannot be run here.
inline std::optional<ExeRun> run_exe_on_terminal(std::string_view name, const std::vector<std::string>& args,
                                                 platform::EnvOverrides env = {}) {
    std::string command = "exec " + shell_word(bin(name));
    for (const std::string& arg : args) command += " " + shell_word(arg);
    ExeRun run = run_program("script", {"--quiet", "--return", "--command", command, "/dev/null"}, std::move(env));
    if (run.code == 9999) return std::nullopt;
    return run;
}

}  // namespace e2e
