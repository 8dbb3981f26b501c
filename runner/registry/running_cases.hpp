// The cases running at this moment, for the reports written when the
// process ends while they run: a case that calls exit(), a crash
// (runner/capture/process_end.hpp).
//
// A running case holds a slot from the moment its body starts until its
// result is made: its name and its capture sink (a counted reference). The
// slots are set aside when the run starts and are read without a lock, so
// that a signal handler can read them. Once a reader has frozen them, a case
// that ends keeps its sink for the reader: its thread waits there for the
// end of the process.
#pragma once

#include <cstddef>
#include <string_view>

#include "runner/capture/sink.hpp"

namespace runner {

// Room for `count` cases running at once, set aside before the first case
// of a run starts. A case that finds no room runs unlisted.
void reserve_running_cases(std::size_t count);

// The calling thread's case holds a slot while this lives. number is its
// place in the run's start order; sink may be empty (no capture). name must
// stay valid while the process lives (a registered case's name does).
class RunningCase {
public:
    RunningCase(std::size_t number, std::string_view name, const SinkRef& sink);
    ~RunningCase();
    RunningCase(const RunningCase&) = delete;
    RunningCase& operator=(const RunningCase&) = delete;

private:
    struct Slot* slot_ = nullptr;
};

// The case the calling thread works for: a case's own thread, and every
// thread it starts with start_thread (runner/capture/threads.hpp); empty on
// any other thread. Set for the case's thread by run_case.
std::string_view current_case_name();
void set_current_case_name(std::string_view name);

// For a reader at the end of the process: from now on no case gives up its
// slot, so that its sink stays for the reader. Then visits each running
// case, in start order. Allocates nothing and takes no lock.
void freeze_running_cases() noexcept;
void visit_running_cases(void (*visit)(std::string_view name, CaptureSink* sink, void* context),
                         void* context) noexcept;

}  // namespace runner
