// Ending several processes within one time budget.
//
// Every process is told to end first, and only then are they waited for,
// all against the same deadline. So a process that is slow to end neither
// delays the ending of the others nor adds its wait to theirs: a closed
// Windows console gives its handler about 5 s in all.
#pragma once

#include <chrono>
#include <vector>

namespace platform {

// end(child) asks one child to end; wait_until(child, deadline) waits for it
// (and lets it go) until the shared deadline at most.
template <class Child, class End, class WaitUntil>
void end_all_then_wait(const std::vector<Child>& children, std::chrono::steady_clock::time_point deadline, End end,
                       WaitUntil wait_until) {
    for (const Child& child : children) end(child);
    for (const Child& child : children) wait_until(child, deadline);
}

}  // namespace platform
