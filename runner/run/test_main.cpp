#include "runner/run/test_main.hpp"

#include <chrono>
#include <string>
#include <vector>

#include "platform/error_mode.hpp"
#include "platform/leftovers.hpp"
#include "platform/process.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/last_words.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/process_end.hpp"
#include "runner/capture/thread_output.hpp"
#include "runner/capture/threads.hpp"
#include "runner/cli/parse.hpp"
#include "runner/run/list_and_run.hpp"
#include "unicode/utf8.hpp"

namespace runner {

namespace {

[[noreturn]] void exit_with_io_error(const platform::Error& error) {
    (void)write_real_stderr("error: io error when listing tests: " + error.describe() + "\n");
    end_process(101);
}

std::vector<std::string> checked_arguments() {
    std::vector<std::string> args = platform::process_arguments();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!unicode::is_valid_utf8(args[i])) {
            fatal_runner_error("argument " + std::to_string(i) + " of the command line is not valid Unicode: \"" +
                               unicode::decode_lossy(args[i]) + "\"");
        }
    }
    return args;
}

}  // namespace

void test_main(Registry registry, const RunnerSettings& settings) {
    // First, before any thread starts: a request to terminate ends the
    // children and removes the homes that cases still hold.
    platform::watch_termination_requests();
    // A closed standard output, or a report or log file that reaches the
    // file size limit, is an I/O error, never death by a signal.
    platform::ignore_broken_pipe_signal();
    platform::ignore_file_size_limit_signal();
    // A child that crashes or misses a library ends with an exit code,
    // never with a dialog box that holds the run until someone clicks.
    platform::quiet_error_dialogs();
    set_current_thread_name("main");
    route_standard_streams();
    install_last_words_handler();

    ProcessEnvironment env;
    ParseOutcome parsed = parse_command_line(checked_arguments(), env);
    if (auto* help = std::get_if<ParseHelpShown>(&parsed)) {
        if (platform::Status shown = write_real_stdout(help->help_text); !shown) exit_with_io_error(shown.error());
        return;
    }
    if (auto* usage = std::get_if<ParseUsageError>(&parsed)) {
        (void)write_real_stderr("error: " + usage->message + "\n");
        end_process(101);
    }
    if (auto* fatal = std::get_if<ParseFatal>(&parsed)) fatal_runner_error(fatal->message);
    const RunOptions& options = std::get<ParseRun>(parsed).options;
    if (options.log_file) (void)write_real_stderr("warning: `--logfile` is deprecated");

    StdoutStream out;
    if (options.list) {
        if (IoStatus listed = list_cases(options, registry, out); !listed) exit_with_io_error(listed.error());
        return;
    }
    platform::Result<bool> succeeded = run_selected(options, registry, out, env, settings);
    if (!succeeded) exit_with_io_error(succeeded.error());
    if (!*succeeded) end_process(101);
    // The caller's return from main ends the process with exit(): the
    // runner's own way out, which fails nothing.
    allow_exit_calls();
    flush_every_thread_stdout(std::chrono::steady_clock::now() + std::chrono::milliseconds(100), false);
}

}  // namespace runner
