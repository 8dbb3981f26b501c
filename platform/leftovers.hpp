// What this process must not leave behind: the child processes it started
// that still run, and the directories it made to throw away.
//
// Children are recorded by spawn_child until they are reaped; directories
// made with create_owned_directory until they are released. Every way out of
// the process ends the children and removes the directories first:
// exit_process, abort_process, a return from main, and, once
// watch_termination_requests() has run, every signal another process sends
// to end this one (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, ...; Ctrl+C,
// Ctrl+Break and a closed console window on Windows). A child is ended with
// everything it started (platform/process.hpp). Once the end has begun,
// nothing more is started or made.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "platform/result.hpp"

namespace platform {

// Creates one directory as create_directory does (private to the user) and
// records it. Fails without creating anything once the process is ending.
// The token names the record.
Result<std::uint64_t> create_owned_directory(const std::filesystem::path& path);

// Removes a recorded directory with everything in it (platform/fs.hpp,
// remove_tree) and forgets it; with keep set, only forgets it. A directory
// that cannot be removed stays on the record: the end of the process removes
// it again, and names on standard error, one line each, those that still
// cannot be removed. Never throws.
void release_owned_directory(std::uint64_t token, bool keep = false) noexcept;

// Ends every recorded child at once and removes every recorded directory;
// from then on nothing is started, made or released. Nothing in a child
// made by fork, whose record is a copy of its parent's. The calling thread may
// call it again (it returns at once); any other caller waits for the
// process to end.
void end_leftovers();

// end_leftovers for a process that is crashing (platform/crash_handling.hpp):
// it waits for no lock beyond the deadline (the crashed thread may hold
// one), allocates nothing, and leaves what it cannot have. In a child made
// by fork, like end_leftovers, it does nothing: the record is its parent's.
void end_leftovers_on_crash(std::chrono::steady_clock::time_point deadline) noexcept;

// Ends the leftovers when the process is asked to terminate, then ends the
// process as the request would have (with a core dump where that is the
// signal's default). Call once, before any other thread starts: on POSIX the
// requests are then taken by a thread of their own. A signal the process
// was started ignoring stays ignored.
void watch_termination_requests();

// The operating system's id of this process, and whether the process with
// an id still runs (for checking that nothing was left behind).
std::uint64_t current_process_id();
bool process_is_running(std::uint64_t pid);
// Waits for the process with an id to end, any process, not only a child
// of this one; whether it has ended by the deadline.
bool wait_for_process_end(std::uint64_t pid, std::chrono::steady_clock::time_point deadline);

}  // namespace platform
