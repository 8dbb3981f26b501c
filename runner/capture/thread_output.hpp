// Standard output of a thread without a sink (--no-capture, a thread the
// case started with std::thread, the runner's own thread), buffered per
// thread as the C library buffers its streams: by line when standard output
// is a terminal, by block elsewhere. Standard error, like the C library's,
// is not buffered.
//
// Each thread's pieces reach the stream whole and in the order written. A
// thread's buffer goes out when it is full (or, on a terminal, holds a line
// end), when std::cout is flushed on that thread, when the thread ends, when
// a case's body ends (before its result is sent, so that its output comes
// before its result line), and when the process ends.
#pragma once

#include <chrono>
#include <string_view>

namespace runner {

// Whether buffers go out at each line end. Set once, before any case runs.
void set_thread_output_line_buffered(bool by_line);

// Appends to the calling thread's buffer.
void buffer_thread_stdout(std::string_view bytes);

// Writes out the calling thread's buffer.
void flush_thread_stdout();

// Writes out every thread's buffer that can be had by the deadline (a
// thread in the middle of a write holds its own). For a crashing process,
// the bytes go out as they are, with nothing allocated and no other lock
// taken.
void flush_every_thread_stdout(std::chrono::steady_clock::time_point deadline, bool crashing) noexcept;

// In the child of a fork: every buffer holds the parent's bytes, which the
// parent writes; they are dropped, and the locks made anew.
void forget_thread_stdout_in_fork_child() noexcept;

}  // namespace runner
