// The last words of a process that ends while cases run, in ways that no
// boundary around a case's body can catch:
// - a call of exit() or quick_exit() that the runner did not make, from a
//   case or from any thread, while a run is under way. The run fails: the
//   captured output of each running case goes to standard output, a report
//   that names the call and the running cases to standard error, the
//   leftovers are ended, and the process ends with exit status 101;
// - a crash (platform/crash_handling.hpp): the same output, and a report that
//   names the crashed thread's case and the crash; then the process ends as
//   the crash would have. Nothing is allocated and no lock is waited for
//   past a short while: what cannot be had is left out;
// - a failure that cannot propagate (runner/capture/last_words.hpp).
// One thread writes the last words; another that comes to them (a second
// crash, an exit meanwhile) waits for the process to end.
//
// The reports, the failing case's output first:
//
//   (standard output)
//   ---- <case> stdout ----
//   <what the case printed>
//
//   (standard error)
//   thread '<thread>' (<id>) crashed: signal 11 (SIGSEGV)
//   test <case> crashed; tests running: <case>, <other case>
//
//   thread '<thread>' (<id>) called exit(3)
//   test <case> ended the process, which fails the run; tests running: <case>
#pragma once

namespace runner {

// Installs the crash hooks and the watch on exit calls, once per process,
// before the first case of a run starts. From then on, until
// allow_exit_calls(), an exit call fails the run and a crash is reported.
void watch_process_end();

// The runner is about to end the process with exit(): a return from its
// entry operation with status 0 once the run has ended. What the program
// does after that is its own business.
void allow_exit_calls();

// Who writes the last words of the process.
enum class LastWords { Claimed, ClaimedByThisThread, ClaimedByAnother };
LastWords claim_last_words() noexcept;
// For a thread that found them claimed by another: that thread ends the
// process; this one waits for it, for a while at most.
void wait_for_the_end() noexcept;

// Writes out what every thread without a sink holds back of its standard
// output (runner/capture/thread_output.hpp), then ends the process with
// status (platform/process.hpp, exit_process). The runner's own way out.
[[noreturn]] void end_process(int status);

}  // namespace runner
