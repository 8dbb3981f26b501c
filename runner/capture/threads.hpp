// The project's one way of starting a thread.
//
// start_thread names the thread (for reports and for the operating system),
// gives it the process's thread stack size, hands it its creator's capture
// sink once capture inheritance is on and its creator's case, and records whether its function
// finished or a failure ended it. A failure that leaves the function is
// caught at the thread's edge and never ends the process. Everything a
// thread needs lives in one block, shared by the thread and its handle.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/result.hpp"
#include "platform/thread.hpp"
#include "runner/capture/sink.hpp"

namespace runner {

namespace detail {

// The block behind one thread: released by the thread when it ends and by
// its handle; the last release frees it.
struct ThreadState : platform::ThreadStart {
    std::atomic<int> refs{2};
    std::atomic<bool> finished{false};
    std::string name;
    SinkRef inherited;
    std::string_view case_name;  // the creator's case (runner/registry/running_cases.hpp)

    explicit ThreadState(std::string thread_name) : name(std::move(thread_name)) {}
    virtual ~ThreadState() = default;
    virtual void run() = 0;
    void release() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

template <class F>
struct ThreadStateOf final : ThreadState {
    ThreadStateOf(std::string thread_name, F function) : ThreadState(std::move(thread_name)), body(std::move(function)) {}
    void run() override { body(); }
    F body;
};

platform::Result<platform::Thread> launch(ThreadState* state);

}  // namespace detail

class JoinHandle {
public:
    JoinHandle(platform::Thread thread, detail::ThreadState* state) : thread_(std::move(thread)), state_(state) {}
    JoinHandle(JoinHandle&& other) noexcept
        : thread_(std::move(other.thread_)), state_(std::exchange(other.state_, nullptr)) {}
    JoinHandle& operator=(JoinHandle&& other) noexcept;
    JoinHandle(const JoinHandle&) = delete;
    JoinHandle& operator=(const JoinHandle&) = delete;
    // Without a join, the thread runs on, detached.
    ~JoinHandle();

    // Waits for the thread to end. True when its function returned normally,
    // false when a failure ended it.
    bool join();

private:
    platform::Thread thread_;
    detail::ThreadState* state_;
};

// Starts body on a new thread. An empty name leaves the thread unnamed
// ("<unnamed>" in failure reports).
template <class F>
platform::Result<JoinHandle> start_thread(std::string name, F&& body) {
    auto* state = new detail::ThreadStateOf<std::decay_t<F>>(std::move(name), std::forward<F>(body));
    platform::Result<platform::Thread> thread = detail::launch(state);
    if (!thread) return std::move(thread).error();
    return JoinHandle(std::move(thread).value(), state);
}

// The thread-start hook: from now on every new thread is attached to its
// creator's sink. Installed once per run, only when capture is on.
void inherit_capture_in_new_threads();

// The calling thread's name for failure reports: its given name, or "<unnamed>".
std::string_view current_thread_name();
// Names the calling thread ("main" for the runner's own thread). The text
// must stay valid while the thread runs.
void set_current_thread_name(std::string_view name);

// Stack size of every thread the process starts: the minimum-stack variable
// when it holds a number of bytes (raised to at least 64 KiB), else 2 MiB.
// Read once per process.
std::size_t thread_stack_size();
// The rule behind thread_stack_size, for a given value of the variable.
std::size_t stack_size_from(const std::optional<std::string>& variable);

}  // namespace runner
