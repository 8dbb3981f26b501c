// Printing from cases: into the calling thread's sink when it has one, in
// write order for both streams, otherwise to the real stream.
//
// std::cout, std::cerr and std::clog follow the same rule once
// route_standard_streams() has run. Standard output of a thread without a
// sink is buffered per thread (runner/capture/thread_output.hpp).
#pragma once

#include <chrono>
#include <string_view>

#include "platform/result.hpp"

namespace runner {

void print_stdout(std::string_view bytes);
void print_stderr(std::string_view bytes);

// Points std::cout, std::cerr and std::clog at the per-thread rule. Called
// once by the runner before any case starts.
void route_standard_streams();

// Writes to the real streams, bypassing any sink. Serialised with each other
// and with the last words of a failure that cannot propagate.
platform::Status write_real_stdout(std::string_view bytes);
platform::Status write_real_stderr(std::string_view bytes);
// Writes out what the real standard output holds back (an unfinished
// character on a console), under the same lock.
platform::Status flush_real_stdout();

// Takes the real streams for good: from then on every other writer blocks.
// Used only on the way to an abnormal end of the process. Past the deadline
// (another thread holds them, a crashed one perhaps) it goes on without.
void seize_real_streams(std::chrono::steady_clock::time_point deadline) noexcept;

}  // namespace runner
