// POSIX: child processes through posix_spawn, and the running process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <shared_mutex>

#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"
#include "platform/posix/fd_io.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace platform {

namespace {

// glibc hands every .init_array function the arguments of main, which lets
// the process read its own command line without main passing it on.
int g_argc = 0;
char** g_argv = nullptr;

void remember_arguments(int argc, char** argv, char**) {
    g_argc = argc;
    g_argv = argv;
}

__attribute__((section(".init_array"), used)) void (*const remember_arguments_entry)(int, char**, char**) =
    remember_arguments;

struct PipePair {
    PipeEnd read;
    PipeEnd write;
};

Result<PipePair> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Error::from_errno(errno);
    PipePair pair{PipeEnd(posix::above_standard_streams(fds[0])), PipeEnd(posix::above_standard_streams(fds[1]))};
    if (pair.read.native() < 0 || pair.write.native() < 0) return Error::from_errno(errno);
    return pair;
}

std::uint32_t exit_code_of(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 255u;
}

std::vector<std::string> child_environment(const EnvOverrides& overrides, const std::vector<std::string>& removals) {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        std::string_view name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const auto& [key, value] : overrides) {
            if (key == name) overridden = true;
        }
        for (const std::string& removed : removals) {
            if (removed == name) overridden = true;
        }
        if (!overridden) entries.emplace_back(entry);
    }
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        bool later_wins = false;
        for (std::size_t j = i + 1; j < overrides.size(); ++j) {
            if (overrides[j].first == overrides[i].first) later_wins = true;
        }
        if (!later_wins) entries.push_back(overrides[i].first + "=" + overrides[i].second);
    }
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What kill() is given to end a child: its whole group when it leads one.
pid_t kill_target(std::intptr_t process, std::intptr_t group) {
    return group != 0 ? -static_cast<pid_t>(group) : static_cast<pid_t>(process);
}

// A descriptor that becomes readable when the process ends (Linux 5.3 on),
// or -1. Close-on-exec, so no other child inherits it.
int open_process_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Milliseconds from now until the deadline, rounded up, as poll takes them.
int poll_timeout(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// posix_spawn's C objects, destroyed on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

std::uint64_t Child::id() const { return static_cast<std::uint64_t>(process_); }

Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;
Child::~Child() = default;

// A child that has ended is reaped only while the gate of the leftover
// record is held, and leaves the record at once: so its id, which may be
// reused once reaped, is killed only while it is still this child's. Its
// group is ended just before: a group's id stays the child's while the
// child is there to be reaped, and only then.
Result<std::uint32_t> Child::wait() {
    if (exit_code_) return *exit_code_;
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOWAIT) == 0) break;
        if (errno != EINTR) return Error::from_errno(errno);
    }
    return reap();
}

Result<std::optional<std::uint32_t>> Child::try_wait() {
    if (exit_code_) return std::optional<std::uint32_t>(*exit_code_);
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return Error::from_errno(errno);
    if (info.si_pid == 0) return std::optional<std::uint32_t>();
    Result<std::uint32_t> code = reap();
    if (!code) return std::move(code).error();
    return std::optional<std::uint32_t>(*code);
}

Result<bool> Child::wait_until(std::chrono::steady_clock::time_point deadline) {
    if (exit_code_) return true;
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOWAIT) != 0) {
            if (errno != EINTR) return Error::from_errno(errno);
        }
        return true;
    }
    // Not yet reaped, so the id is still this child's.
    if (int pidfd = open_process_descriptor(static_cast<pid_t>(process_)); pidfd >= 0) {
        for (;;) {
            pollfd ended{pidfd, POLLIN, 0};
            int r = ::poll(&ended, 1, poll_timeout(deadline));
            if (r > 0 || (r == 0 && std::chrono::steady_clock::now() >= deadline)) {
                ::close(pidfd);
                return r > 0;
            }
            if (r < 0 && errno != EINTR) {
                int error = errno;
                ::close(pidfd);
                return Error::from_errno(error);
            }
        }
    }
    // Without process descriptors: look again after pauses that grow.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        siginfo_t info{};
        int r = ::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r < 0 && errno != EINTR) return Error::from_errno(errno);
        if (r == 0 && info.si_pid != 0) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        ::usleep(static_cast<useconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::min<std::chrono::steady_clock::duration>(pause, deadline - now))
                                             .count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

Result<std::uint32_t> Child::reap() {
    detail::LeftoverRecord& record = detail::LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    // Whatever the child started and left running in its group goes with it.
    if (group_ != 0) (void)::kill(kill_target(process_, group_), SIGKILL);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(process_), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return Error::from_errno(errno);
    (void)record.take_child(static_cast<std::uint64_t>(process_));
    exit_code_ = exit_code_of(status);
    return *exit_code_;
}

Status Child::kill() {
    // Not the exit code, which another thread may be setting: the record
    // says whether the child is still there to be killed.
    detail::LeftoverRecord& record = detail::LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    if (!record.has_child(static_cast<std::uint64_t>(process_))) return {};  // reaped already
    if (::kill(kill_target(process_, group_), SIGKILL) != 0) return Error::from_errno(errno);
    return {};
}

Result<Child> spawn_child(const ChildSpec& child) {
    Result<PipePair> in = make_pipe();
    if (!in) return std::move(in).error();
    Result<PipePair> out = make_pipe();
    if (!out) return std::move(out).error();
    Result<PipePair> err = make_pipe();
    if (!err) return std::move(err).error();
    if (child.stdout_to) {
        // The file takes the place of the output pipe's write end.
        int fd;
        do {
            fd = ::open(child.stdout_to->c_str(), O_WRONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) fd = posix::above_standard_streams(fd);
        if (fd < 0) return Error::from_errno(errno).with_path(*child.stdout_to);
        out->write = PipeEnd(fd);
        out->read.close();
    }
    if (child.stdout_closed) out->read.close();

    if (child.shares_standard_streams) {
        in->write.close();
        out->read.close();
        err->read.close();
    }

    SpawnSetup setup;
    // dup2 onto 0, 1 and 2 clears close-on-exec there. Everything above is
    // closed in the child: not only this process's own descriptors, which
    // are all close-on-exec, but also any that it inherited without the flag.
    if (!child.shares_standard_streams) {
        ::posix_spawn_file_actions_adddup2(&setup.actions, static_cast<int>(in->read.native()), STDIN_FILENO);
        if (child.stdout_closed) {
            ::posix_spawn_file_actions_addclose(&setup.actions, STDOUT_FILENO);
        } else {
            ::posix_spawn_file_actions_adddup2(&setup.actions, static_cast<int>(out->write.native()), STDOUT_FILENO);
        }
        ::posix_spawn_file_actions_adddup2(&setup.actions, static_cast<int>(err->write.native()), STDERR_FILENO);
    }
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (child.working_directory) ::posix_spawn_file_actions_addchdir_np(&setup.actions, child.working_directory->c_str());

    // This process ignores SIGPIPE; the child starts with the default again.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    ::posix_spawnattr_setsigmask(&setup.attr, &no_mask);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (child.own_group) {
        // A group of its own, led by the child: its id is the child's.
        ::posix_spawnattr_setpgroup(&setup.attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&setup.attr, flags);

    std::vector<std::string> argv_texts;
    argv_texts.reserve(child.args.size() + 1);
    argv_texts.push_back(child.program.string());
    argv_texts.insert(argv_texts.end(), child.args.begin(), child.args.end());
    std::vector<std::string> env_texts = child_environment(child.env_overrides, child.env_removals);
    std::vector<char*> argv = pointers_to(argv_texts);
    std::vector<char*> envp = pointers_to(env_texts);

    // Started and recorded under the record's gate: a child either exists
    // before the end of the process, and is ended by it, or never.
    detail::LeftoverRecord& record = detail::LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    if (record.ending()) {
        return Error{std::make_error_code(std::errc::operation_canceled), "the process is ending", child.program};
    }
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv_texts[0].c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
    if (rc != 0) return Error::from_errno(rc).with_path(child.program);
    const std::intptr_t group = child.own_group ? pid : 0;
    // The record ends the child as kill() does: with its group.
    record.add_child(static_cast<std::uint64_t>(pid), kill_target(pid, group));
    gate.unlock();

    return Child(pid, group, std::move(in->write), std::move(out->read), std::move(err->read));
}

std::vector<std::string> process_arguments() {
    std::vector<std::string> args;
    // Stop at a null entry too: a program may have shortened its argv in place.
    for (int i = 0; i < g_argc && g_argv != nullptr && g_argv[i] != nullptr; ++i) args.emplace_back(g_argv[i]);
    return args;
}

std::optional<std::string> get_env(std::string_view name) {
    std::string key(name);
    const char* value = ::getenv(key.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::vector<std::pair<std::string, std::string>> environment_entries() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        entries.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    return entries;
}

Result<fs::path> current_executable_path() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Error::from_code(ec).with_path("/proc/self/exe");
    return path;
}

std::string_view executable_suffix() { return ""; }

void ignore_broken_pipe_signal() { ::signal(SIGPIPE, SIG_IGN); }

void ignore_file_size_limit_signal() { ::signal(SIGXFSZ, SIG_IGN); }

void exit_process(int status) {
    end_leftovers();
    std::fflush(nullptr);
    ::_exit(status);
}

void abort_process() {
    end_leftovers();
    std::abort();
}

}  // namespace platform
