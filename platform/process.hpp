// Child processes and the running process itself.
//
// A child is started from an argument vector (never through a shell) with all
// three standard streams on pipes. On POSIX the program is looked up on PATH
// when it holds no slash; on Windows the command line is built with the
// platform's standard quoting convention.
//
// Each child starts in a group of its own (a POSIX process group, a Windows
// job object) that holds every process it starts in turn, so that ending the
// child ends all of them. A POSIX child in its own group no longer receives
// the terminal's Ctrl+C: this process ends the groups itself
// (platform/leftovers.hpp). Where Windows refuses a job, the child alone is
// ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pipe.hpp"
#include "platform/result.hpp"

namespace platform {

using EnvOverrides = std::vector<std::pair<std::string, std::string>>;

struct ChildSpec {
    std::filesystem::path program;
    std::vector<std::string> args;
    // Set in the child on top of the environment it inherits; a later entry
    // for the same name wins.
    EnvOverrides env_overrides;
    // Left out of the inherited environment (an override still sets them).
    std::vector<std::string> env_removals;
    // When set, the child's standard output is this existing file (or the
    // client end of this named pipe) instead of a pipe to the parent.
    std::optional<std::filesystem::path> stdout_to = std::nullopt;
    // When set, the child starts with no standard output at all.
    bool stdout_closed = false;
    // The child's current directory; this process's own when not set.
    std::optional<std::filesystem::path> working_directory = std::nullopt;
    // The child writes to this process's own standard streams and reads its
    // standard input: no pipes (the other stream settings are ignored).
    bool shares_standard_streams = false;
    // Cleared: the child stays in this process's group (or job), as a
    // program's own helper would, and ending it ends the child alone.
    bool own_group = true;
};

// A started child. Its pipe ends belong to this object until taken.
// Dropping a Child neither waits for it nor kills it (on Windows, closing
// the last handle of its job ends what the job still holds); a child that
// was never waited for is ended with the process (platform/leftovers.hpp).
// kill may be called from another thread while one waits.
class Child {
public:
    // group: what ends the child's group (POSIX: the group's id, 0 when it
    // has none; Windows: its job's handle, 0 when it has none), owned here.
    Child(std::intptr_t process, std::intptr_t group, PipeEnd stdin_write, PipeEnd stdout_read, PipeEnd stderr_read);
    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // The operating system's id of the child.
    std::uint64_t id() const;

    PipeEnd& stdin_pipe() { return stdin_; }
    PipeEnd& stdout_pipe() { return stdout_; }
    PipeEnd& stderr_pipe() { return stderr_; }

    // Waits for the child to end, ends what is left of its group, and
    // returns its exit code. A child ended by a signal has no exit code on
    // POSIX; it reports 128 plus the signal number, so that it can never look
    // like success.
    Result<std::uint32_t> wait();
    // The exit code when the child has ended (what is left of its group is
    // ended then), nothing when it still runs.
    Result<std::optional<std::uint32_t>> try_wait();
    // Waits until the child has ended or the deadline has passed, without
    // reaping it: its group can still be ended as a whole. True when it has
    // ended. A timed wait of the system, not a polling loop, where there is one.
    Result<bool> wait_until(std::chrono::steady_clock::time_point deadline);
    // Ends the child and its whole group at once.
    Status kill();

private:
    Result<std::uint32_t> reap();
    std::intptr_t process_;
    std::intptr_t group_;
    std::optional<std::uint32_t> exit_code_;
    PipeEnd stdin_;
    PipeEnd stdout_;
    PipeEnd stderr_;
};

Result<Child> spawn_child(const ChildSpec& child);

// The process's own command line as it was given, program name first. On
// POSIX these are raw bytes; the caller checks them for valid UTF-8.
std::vector<std::string> process_arguments();

// One environment variable as raw bytes, or nothing when it is unset.
std::optional<std::string> get_env(std::string_view name);

// Every environment variable, in the order the environment lists them.
std::vector<std::pair<std::string, std::string>> environment_entries();

// Absolute path of the running executable.
Result<std::filesystem::path> current_executable_path();

// The file-name suffix of executables on this platform ("" or ".exe").
std::string_view executable_suffix();

// Writes to a pipe whose reader has gone away fail with an error rather than
// ending the process. Called once at start-up.
void ignore_broken_pipe_signal();
// Writes past the file size limit (ulimit -f) fail with an error rather than
// ending the process. Called once at start-up.
void ignore_file_size_limit_signal();

// Ends the process at once with a status code, without running static
// destructors (threads of abandoned cases may still be running), after
// ending its leftovers (platform/leftovers.hpp).
[[noreturn]] void exit_process(int status);

// Ends the process abnormally, after ending its leftovers.
[[noreturn]] void abort_process();

}  // namespace platform
