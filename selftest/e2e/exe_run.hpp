// Running the built executables as a user would, and the one place where
// what cannot be fixed in their output (times, thread ids) is normalised.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/child_run.hpp"
#include "tests/support/command.hpp"

namespace e2e {

using ExeRun = selftest::ChildRun;

// Every variable the runner and the suite read: removed from the child's
// environment, so that the developer's shell cannot change what a test sees.
inline const std::vector<std::string> kRunnerVariables = {
    "TESTRUN_NOCAPTURE",      "TESTRUN_SHUFFLE",      "TESTRUN_SHUFFLE_SEED",    "TESTRUN_TEST_THREADS",
    "TESTRUN_TIME_UNIT",      "TESTRUN_TIME_INTEGRATION", "TESTRUN_TIME_DOCTEST", "TESTRUN_ALLOW_UNSTABLE",
    "TESTRUN_MIN_STACK",      "TESTRUN_BACKTRACE",    "TESTRUN_BIN_EXE_nimbrel", std::string(intake::runner_wrapper_variable()),
    std::string(intake::child_timeout_variable()),
    "TERM",                   "MSYSCON",              "TERMINFO",                "TERMINFO_DIRS",
    "FAKE_NIMBREL_MODE",
};

// A program of this build, as text (UTF-8), with the platform's suffix.
inline std::string bin(std::string_view name) { return platform::utf8_of(selftest::built_program(name)); }

// The suite's source as failure reports name it, with the platform's separator.
inline const std::string kSuiteSource =
    platform::utf8_of(platform::path_from_utf8("tests/new_alarm_intake.cpp").make_preferred());

// A path where nothing is, in the platform's own form.
inline std::string nowhere(std::string_view name) {
    return (platform::kWindows ? "C:\\nonexistent\\" : "/nonexistent/") + std::string(name);
}

// Whether text is "<lead>os error <number> (<kind>): <message><tail>", for
// any number and message: those are the system's, and differ between systems.
inline ::testing::AssertionResult is_os_error(const std::string& text, std::string_view lead, std::string_view kind,
                                              std::string_view tail) {
    const std::string head = std::string(lead) + "os error ";
    const std::string kind_part = " (" + std::string(kind) + "): ";
    const std::size_t kind_at = text.find(kind_part, head.size());
    if (text.compare(0, head.size(), head) == 0 && kind_at != std::string::npos &&
        text.find_first_not_of("0123456789", head.size()) == kind_at && text.size() >= kind_at + tail.size() &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not " << lead << "os error <n> (" << kind << "): <message>" << tail
                                         << "\nbut " << text;
}

// Variables that make a run take its temporary directory there, whatever
// the platform reads.
inline platform::EnvOverrides temp_dir_env(const std::filesystem::path& dir) {
    const std::string text = platform::utf8_of(dir);
    return {{"TMPDIR", text}, {"TMP", text}, {"TEMP", text}};
}

// Runs a program (a path, or a name looked up on PATH) with args and env on
// top of a clean runner environment.
inline ExeRun run_program(std::filesystem::path program, std::vector<std::string> args,
                          platform::EnvOverrides env = {}) {
    intake::CommandSpec command;
    command.program = std::move(program);
    command.args = std::move(args);
    for (const std::string& variable : kRunnerVariables) command.remove_env(variable);
    command.env = std::move(env);
    platform::Result<intake::CommandResult> result = intake::run_command(command);
    if (!result) return ExeRun{9999, "", "could not run: " + result.error().describe()};
    return ExeRun{result->exit_code, std::move(result->stdout_bytes), std::move(result->stderr_bytes)};
}

// Runs a child as its ChildSpec describes, to its end: its input closed at once and
// both outputs (where they are pipes) collected.
inline ExeRun run_spec(const platform::ChildSpec& spec) { return selftest::run_child(spec); }

// Runs build/bin/<name> with args and env on top of a clean runner environment.
inline ExeRun run_exe(std::string_view name, std::vector<std::string> args, platform::EnvOverrides env = {}) {
    return run_program(bin(name), std::move(args), std::move(env));
}

// The intake suite, run as a user would run it.
inline ExeRun intake(std::vector<std::string> args, platform::EnvOverrides env = {}) {
    return run_exe("new_alarm_intake", std::move(args), std::move(env));
}

// The fixture registry (a runner with cases of every kind), its unstable
// options allowed.
inline ExeRun fixture(std::vector<std::string> args, platform::EnvOverrides env = {}) {
    env.emplace_back("TESTRUN_ALLOW_UNSTABLE", "1");
    return run_exe("registry_fixture", std::move(args), std::move(env));
}

// How many times `part` occurs in text, overlapping occurrences included.
inline std::size_t count(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The source position of a failure report as Windows writes it, with
// backslashes (doubled inside JSON strings), written with "/" as elsewhere.
// Tests that pin the separator itself look at the raw output; an entry's
// source path has backslashes everywhere and stays as it is.
inline std::string with_forward_slashes_in_sources(const std::string& text) {
    static const std::regex position(
        "panicked at (?:runner|tests|selftest)(?:(?:\\\\\\\\|\\\\)[A-Za-z0-9_]+)+\\.(?:cpp|hpp):");
    static const std::regex backslashes("(?:\\\\)+");
    std::string out;
    auto rest = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), position), end; it != end; ++it) {
        out.append(rest, (*it)[0].first);
        out += std::regex_replace((*it)[0].str(), backslashes, "/");
        rest = (*it)[0].second;
    }
    out.append(rest, text.cend());
    return out;
}

// Times and thread ids become placeholders: "finished in <T>s", "<<T>s>",
// "(<TID>) panicked", "exec_time": <T>, time="<T>"; source paths are written
// with "/" on every platform.
inline std::string normalise(const std::string& raw) {
    const std::string text = platform::kWindows ? with_forward_slashes_in_sources(raw) : raw;
    static const std::regex finished("finished in [0-9]+\\.[0-9]{2}s");
    static const std::regex case_time("<[0-9]+\\.[0-9]{3}s>");
    static const std::regex thread_id("' \\([0-9]+\\) panicked at ");
    static const std::regex exec_time("\"exec_time\": [0-9.e+-]+");
    static const std::regex junit_time(" time=\"[0-9.e+-]+\"");
    std::string out = std::regex_replace(text, finished, "finished in <T>s");
    out = std::regex_replace(out, case_time, "<<T>s>");
    out = std::regex_replace(out, thread_id, "' (<TID>) panicked at ");
    out = std::regex_replace(out, exec_time, "\"exec_time\": <T>");
    return std::regex_replace(out, junit_time, " time=\"<T>\"");
}

}  // namespace e2e
