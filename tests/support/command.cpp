#include "tests/support/command.hpp"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/env_name.hpp"
#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/threads.hpp"
#include "runner/cli/number_rules.hpp"
#include "tests/support/expect.hpp"
#include "unicode/utf8.hpp"

namespace fs = std::filesystem;

namespace intake {

namespace {

constexpr std::string_view kBinaryPathPrefix = "TESTRUN_BIN_EXE_";
constexpr std::string_view kChildTimeoutVariable = "TESTRUN_CHILD_TIMEOUT";
constexpr std::chrono::seconds kDefaultChildTimeout{120};
// Longer than any run; a deadline this far off cannot overflow the clock.
constexpr std::uint64_t kLongestChildTimeout = 100ull * 366 * 24 * 60 * 60;

std::optional<fs::path> located_path(std::string_view name, const BinaryLookup& lookup) {
    if (std::optional<std::string> value = lookup.env(binary_path_variable(name))) return platform::path_from_utf8(*value);
    if (!lookup.current_exe) return std::nullopt;
    // The executable's path may be in the extended-length form (\\?\...),
    // whose components split as any other path's.
    fs::path dir = lookup.current_exe->parent_path();
    if (dir.filename() == platform::path_from_utf8("deps")) dir = dir.parent_path();
    fs::path candidate = dir / platform::path_from_utf8(std::string(name) + std::string(platform::executable_suffix()));
    if (platform::exists(candidate)) return candidate;
    return std::nullopt;
}

[[noreturn]] void fail_unset(std::string_view name, const BinaryLookup& lookup,
                             std::source_location where = std::source_location::current()) {
    std::string others;
    for (const auto& [key, value] : lookup.env_entries) {
        if (!unicode::is_valid_utf8(key)) continue;
        // Matched as the system matches names (on Windows, whatever the case).
        std::optional<std::string> other = platform::env_name_after_prefix(key, kBinaryPathPrefix);
        if (!other) continue;
        if (!others.empty()) others += ", ";
        others += "\"" + *other + "\"";
    }
    std::string message = "`" + binary_path_variable(name) + "` is unset\n";
    if (others.empty()) {
        message += "hint: `" + std::string(kBinaryPathPrefix) +
                   "*` variables are only provided to integration tests; make this unit test an "
                   "integration test to use them";
    } else {
        message += "hint: the binaries available here are " + others;
    }
    runner::raise_case_failure(std::move(message), where);
}

// Windows starts a batch file through cmd.exe, which reads the command line
// again by rules of its own: no quoting makes every argument safe there.
bool started_through_cmd(const fs::path& program) {
    return platform::kWindows && platform::is_batch_file_name(platform::utf8_of(program));
}

std::vector<std::string> split_at_blanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t blank = text.find(' ', start);
        words.emplace_back(text.substr(start, blank - start));
        if (blank == std::string_view::npos) return words;
        start = blank + 1;
    }
}

void read_whole_pipe(platform::PipeEnd& pipe, std::string& bytes) {
    // A failed read leaves that stream empty.
    if (!pipe.read_to_end(bytes)) bytes.clear();
}

// One output stream's reader thread and what it collected.
struct ReaderState {
    platform::PipeEnd pipe;
    std::string bytes;
    std::string failure;  // why the reader ended abnormally, if it did
};

// What ended a helper abnormally, as the case's failure names it.
std::string cause_of(std::exception_ptr failure) {
    runner::FailureDescription description = runner::describe_failure(failure);
    return description.has_what ? description.type_name + ": " + description.what : description.type_name;
}

// The helper threads of one run still running, so that the case can wait
// for them with a bound. Shared with them: they may outlive the run.
class RunningHelpers {
public:
    void started() {
        std::lock_guard lock(lock_);
        ++running_;
    }
    void finished() {
        std::lock_guard lock(lock_);
        --running_;
        all_finished_.notify_all();
    }
    // True when none runs any more.
    bool wait_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(lock_);
        return all_finished_.wait_until(lock, deadline, [this] { return running_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable all_finished_;
    int running_ = 0;
};

// Tells the count when a helper's function ends, however it ends.
struct FinishedOnExit {
    std::shared_ptr<RunningHelpers> helpers;
    ~FinishedOnExit() { helpers->finished(); }
};

// "120 s", or "1500 ms" for a limit that is no whole number of seconds.
std::string limit_text(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

// The child's time limit from the command or the child-timeout variable;
// nothing for none. A value of the variable that is no number of seconds
// fails the case before anything starts.
std::optional<std::chrono::milliseconds> time_limit_of(const CommandSpec& command) {
    if (command.time_limit) {
        if (command.time_limit->count() <= 0) return std::nullopt;
        return *command.time_limit;
    }
    auto timeout = child_timeout_from(platform::get_env(kChildTimeoutVariable));
    if (auto* message = std::get_if<std::string>(&timeout)) runner::raise_case_failure(*message);
    return std::get<std::optional<std::chrono::seconds>>(timeout);
}

// Called by a helper that is failing: nobody serves its pipe any more, so it
// closes it and ends the child, which must not wait for ever on the pipe.
void give_up_on(platform::PipeEnd& pipe, platform::Child& child, std::string& cause) {
    cause = cause_of(std::current_exception());
    pipe.close();
    (void)child.kill();
}

}  // namespace

CommandSpec& CommandSpec::add_arg(std::string arg) {
    args.push_back(std::move(arg));
    return *this;
}

CommandSpec& CommandSpec::add_arg(const fs::path& arg) { return add_arg(platform::utf8_of(arg)); }

CommandSpec& CommandSpec::add_args(std::initializer_list<std::string_view> list) {
    for (std::string_view arg : list) args.emplace_back(arg);
    return *this;
}

CommandSpec& CommandSpec::set_env(std::string name, std::string value) {
    env.emplace_back(std::move(name), std::move(value));
    return *this;
}

CommandSpec& CommandSpec::remove_env(std::string name) {
    env_removed.push_back(std::move(name));
    return *this;
}

CommandSpec& CommandSpec::set_stdin(std::string bytes) {
    stdin_bytes = std::move(bytes);
    return *this;
}

std::string LookupError::describe() const {
    const std::string quoted = "(\"" + platform::utf8_of(path) + "\")";
    if (kind == Kind::NotAFile) return "NotAFile" + quoted;
    return "BatchFile" + quoted + ": a batch file runs through cmd.exe, which would read its arguments as commands; point `" +
           variable + "` at the program itself";
}

BinaryLookup BinaryLookup::from_process() {
    BinaryLookup lookup;
    lookup.env = [](std::string_view name) { return platform::get_env(name); };
    lookup.env_entries = platform::environment_entries();
    if (platform::Result<fs::path> exe = platform::current_executable_path()) lookup.current_exe = *exe;
    if (platform::Result<fs::path> cwd = platform::current_directory()) lookup.current_directory = *cwd;
    return lookup;
}

std::string binary_path_variable(std::string_view name) { return std::string(kBinaryPathPrefix) + std::string(name); }

std::string_view runner_wrapper_variable() { return INTAKE_RUNNER_WRAPPER_VAR; }

std::string_view child_timeout_variable() { return kChildTimeoutVariable; }

std::variant<std::optional<std::chrono::seconds>, std::string> child_timeout_from(
    const std::optional<std::string>& value) {
    using Timeout = std::optional<std::chrono::seconds>;
    if (!value) return Timeout(kDefaultChildTimeout);
    const auto parsed = runner::parse_u64_number(*value);
    const std::uint64_t* seconds = std::get_if<std::uint64_t>(&parsed);
    if (seconds == nullptr) {
        return std::string(kChildTimeoutVariable) + " is `" + unicode::decode_lossy(*value) +
               "`, should be a whole number of seconds (0 for no deadline)";
    }
    if (*seconds == 0) return Timeout();
    return Timeout(std::chrono::seconds(std::min(*seconds, kLongestChildTimeout)));
}

std::variant<CommandSpec, LookupError> command_for_binary(std::string_view name) {
    return command_for_binary(name, BinaryLookup::from_process());
}

std::variant<CommandSpec, LookupError> command_for_binary(std::string_view name, const BinaryLookup& lookup) {
    std::optional<fs::path> path = located_path(name, lookup);
    if (!path) fail_unset(name, lookup);
    if (!platform::is_regular_file(*path)) return LookupError{LookupError::Kind::NotAFile, *path, {}};
    if (started_through_cmd(*path)) return LookupError{LookupError::Kind::BatchFile, *path, binary_path_variable(name)};
    // Run exactly the file checked: a relative path is taken against the
    // current directory, never looked up where programs are searched for.
    if (!platform::is_absolute_path(*path) && lookup.current_directory) path = *lookup.current_directory / *path;

    CommandSpec command;
    std::optional<std::string> wrapper = lookup.env(runner_wrapper_variable());
    if (wrapper && unicode::is_valid_utf8(*wrapper)) {
        std::vector<std::string> words = split_at_blanks(*wrapper);
        command.program = platform::path_from_utf8(words.front());
        if (started_through_cmd(command.program)) {
            return LookupError{LookupError::Kind::BatchFile, command.program, std::string(runner_wrapper_variable())};
        }
        command.args.assign(words.begin() + 1, words.end());
        command.args.push_back(platform::utf8_of(*path));
    } else {
        command.program = *path;
    }
    return command;
}

platform::Result<CommandResult> run_command(const CommandSpec& command) { return run_command(command, read_whole_pipe); }

platform::Result<CommandResult> run_command(const CommandSpec& command, const StreamReader& reader) {
    const std::optional<std::chrono::milliseconds> limit = time_limit_of(command);
    const auto deadline = limit ? std::chrono::steady_clock::now() + *limit : std::chrono::steady_clock::time_point::max();
    platform::Result<platform::Child> started = platform::spawn_child({command.program, command.args, command.env, command.env_removed});
    if (!started) return std::move(started).error();
    // Shared with the helpers: one that fails ends the child, so that no
    // wait here outlives the failure of a helper.
    auto child = std::make_shared<platform::Child>(std::move(started).value());
    auto helpers = std::make_shared<RunningHelpers>();

    // Should a helper thread fail to start, the child must not be left behind.
    auto abandon = [&child](platform::Error error) -> platform::Error {
        (void)child->kill();
        (void)child->wait();
        return error;
    };
    // Starts one helper, counted among the running ones while its function runs.
    auto start_helper = [&helpers](auto body) {
        helpers->started();
        auto started_helper = runner::start_thread("", [helpers, body = std::move(body)] {
            FinishedOnExit finished{helpers};
            body();
        });
        if (!started_helper) helpers->finished();
        return started_helper;
    };

    std::optional<runner::JoinHandle> writer;
    auto writer_failure = std::make_shared<std::string>();
    if (command.stdin_bytes) {
        auto feed = std::make_shared<std::pair<platform::PipeEnd, std::string>>(std::move(child->stdin_pipe()),
                                                                                *command.stdin_bytes);
        auto started_writer = start_helper([feed, child, writer_failure] {
            try {
                // A child that stops reading early closes its end; that is not an error here.
                (void)feed->first.write_all(feed->second);
            } catch (...) {
                give_up_on(feed->first, *child, *writer_failure);
                throw;  // the thread ends abnormally; its report joins the case's output
            }
            feed->first.close();
        });
        if (!started_writer) return abandon(std::move(started_writer).error());
        writer.emplace(std::move(started_writer).value());
    }

    auto out = std::make_shared<ReaderState>();
    auto err = std::make_shared<ReaderState>();
    out->pipe = std::move(child->stdout_pipe());
    err->pipe = std::move(child->stderr_pipe());
    auto start_reader = [&reader, &child, &start_helper](std::shared_ptr<ReaderState> state) {
        return start_helper([state, reader, child] {
            try {
                reader(state->pipe, state->bytes);
            } catch (...) {
                give_up_on(state->pipe, *child, state->failure);
                throw;  // the thread ends abnormally; its report joins the case's output
            }
            state->pipe.close();
        });
    };
    auto out_reader = start_reader(out);
    if (!out_reader) return abandon(std::move(out_reader).error());
    auto err_reader = start_reader(err);
    if (!err_reader) return abandon(std::move(err_reader).error());

    // Without input bytes the child sees end of input now; the writer holds
    // the pipe otherwise.
    child->stdin_pipe().close();
    platform::Result<bool> ended = child->wait_until(deadline);
    if (!ended) {
        (void)child->kill();
        return std::move(ended).error();  // the helpers finish on their own
    }
    if (!*ended) (void)child->kill();
    // The child has ended. What it started may still hold the pipes; it is
    // ended after a grace, and then the helpers finish too. One held by
    // something out of reach is left to finish on its own.
    const bool held = !helpers->wait_until(std::chrono::steady_clock::now() + kHelperGrace);
    platform::Result<std::uint32_t> code = child->wait();
    if (held) (void)helpers->wait_until(std::chrono::steady_clock::now() + kHelperGrace);
    if (!code) return std::move(code).error();

    const std::string program = "`" + platform::utf8_of(command.program) + "`";
    if (!*ended) {
        runner::raise_case_failure(program + " ran past its deadline of " + limit_text(*limit) + " (" +
                                   std::string(kChildTimeoutVariable) + ") and was ended with every process it started");
    }
    if (held) {
        runner::raise_case_failure(program + " exited, but a process it started still held its standard streams " +
                                   limit_text(kHelperGrace) + " later; it was ended and the rest of the output left unread");
    }

    bool writer_ok = !writer || writer->join();
    bool out_ok = out_reader->join();
    bool err_ok = err_reader->join();
    // A helper that ended abnormally fails the case, once the child is reaped.
    if (!writer_ok) {
        fail_with_unexpected_error("the writer of the child's standard input ended abnormally: " + *writer_failure);
    }
    if (!out_ok || !err_ok) {
        fail_with_unexpected_error("a reader of the child's output ended abnormally: " + (out_ok ? err : out)->failure);
    }
    return CommandResult{*code, std::move(out->bytes), std::move(err->bytes)};
}

std::string status_form(std::uint32_t exit_code) {
    return "ExitStatus(ExitStatus(" + std::to_string(exit_code) + "))";
}

}  // namespace intake
