// The project's one way of starting a thread.
//
// start_thread names the thread (for reports and for the operating system),
// gives it the process's thread stack size, hands it its creator's capture
// sink once capture inheritance is on, and records whether its function
// finished or a failure ended it. A failure that leaves the function is
// caught at the thread's edge and never ends the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/thread.hpp"

namespace runner {

class JoinHandle {
public:
    JoinHandle(platform::Thread thread, std::shared_ptr<std::atomic<bool>> finished)
        : thread_(std::move(thread)), finished_(std::move(finished)) {}

    // Waits for the thread to end. True when its function returned normally,
    // false when a failure ended it.
    bool join();

private:
    platform::Thread thread_;
    std::shared_ptr<std::atomic<bool>> finished_;
};

// Starts body on a new thread. An empty name leaves the thread unnamed
// ("<unnamed>" in failure reports).
platform::Result<JoinHandle> start_thread(std::string name, std::function<void()> body);

// The thread-start hook: from now on every new thread is attached to its
// creator's sink. Installed once per run, only when capture is on.
void inherit_capture_in_new_threads();

// The calling thread's name for failure reports: its given name, or "<unnamed>".
std::string_view current_thread_name();
// Names the calling thread ("main" for the runner's own thread).
void set_current_thread_name(std::string name);

// Stack size of every thread the process starts: the minimum-stack variable
// when it holds a number of bytes, else 2 MiB. Read once per process.
std::size_t thread_stack_size();
// The rule behind thread_stack_size, for a given value of the variable.
std::size_t stack_size_from(const std::optional<std::string>& variable);

}  // namespace runner
