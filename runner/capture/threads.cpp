/*
 * Starts threads through one shared ThreadState: launch sets the entry, the creator's sink when
 * inheritance is on, and its case name, then spawns. thread_main applies these on the new thread,
 * runs the body, marks a normal return as finished, catches every failure, then undoes its setup
 * and releases its reference. JoinHandle holds the other reference and reads finished after
 * joining. Names sit in plain thread_locals, and the stack size is read once.
 */
#include "runner/capture/threads.hpp"

#include <algorithm>
#include <charconv>
#include <exception>

#include "runner/capture/failure.hpp"
#include "runner/env_names.hpp"
#include "runner/environment.hpp"
#include "runner/registry/running_cases.hpp"

namespace runner {

namespace {

std::atomic<bool> g_inherit_capture{false};

// Plain pointers, so that threads have nothing to tear down at exit.
thread_local const char* t_name = nullptr;
thread_local std::size_t t_name_size = 0;

constexpr std::size_t kDefaultStack = 2 * 1024 * 1024;
// Room for a failing case to write its report with a full stack trace: it
// needs 20 KiB, 28 KiB under AddressSanitizer; a smaller request is raised.
constexpr std::size_t kStackFloor = 64 * 1024;

void thread_main(platform::ThreadStart* start) {
    auto* state = static_cast<detail::ThreadState*>(start);
    if (!state->name.empty()) {
        set_current_thread_name(state->name);
        platform::set_current_thread_os_name(state->name);
    }
    // The inherited reference moves into the slot; detach_sink below drops it.
    if (state->inherited) attach_sink(std::move(state->inherited));
    set_current_case_name(state->case_name);
    try {
        state->run();
        // Set only when run returns, so join reports false for any failure.
        state->finished.store(true, std::memory_order_release);
    } catch (const CaseFailure&) {
        // Its report was written when it was raised.
    } catch (...) {
        try {
            report_foreign_failure(std::current_exception());
        } catch (...) {
            // No memory to report with: the thread still ends as failed.
        }
    }
    detach_sink();
    set_current_case_name({});
    // Cleared before release, since the name's text belongs to state and release may free it.
    t_name = nullptr;
    state->release();
}

}  // namespace

platform::Result<platform::Thread> detail::launch(ThreadState* state) {
    state->entry = thread_main;
    if (g_inherit_capture.load(std::memory_order_relaxed)) state->inherited = current_sink();
    state->case_name = current_case_name();
    platform::Result<platform::Thread> thread = platform::spawn_thread(thread_stack_size(), state);
    // On a failed spawn no thread ever holds a reference, so the state is freed here whatever its
    // count; start_thread then returns the error.
    if (!thread) delete state;
    return thread;
}

JoinHandle& JoinHandle::operator=(JoinHandle&& other) noexcept {
    if (this != &other) {
        if (state_ != nullptr) state_->release();
        thread_ = std::move(other.thread_);
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

JoinHandle::~JoinHandle() {
    if (state_ != nullptr) state_->release();
}

bool JoinHandle::join() {
    if (thread_.joinable()) (void)thread_.join();
    return state_ != nullptr && state_->finished.load(std::memory_order_acquire);
}

void inherit_capture_in_new_threads() { g_inherit_capture.store(true); }

std::string_view current_thread_name() {
    if (t_name != nullptr) return std::string_view(t_name, t_name_size);
    return "<unnamed>";
}

void set_current_thread_name(std::string_view name) {
    t_name = name.data();
    t_name_size = name.size();
}

std::size_t stack_size_from(const std::optional<std::string>& variable) {
    if (!variable || variable->empty()) return kDefaultStack;
    std::string_view digits = *variable;
    if (digits.front() == '+') digits.remove_prefix(1);
    std::size_t size = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // For example, "+65536" gives 65536, "4096" is raised to 64 KiB, and "12k", a lone "+" or an
    // overflowing number gives 2 MiB.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return kDefaultStack;
    return std::max(size, kStackFloor);
}

std::size_t thread_stack_size() {
    // A function-local static, so the environment is read on the first call only.
    static const std::size_t size = stack_size_from(ProcessEnvironment().text(env_names::kMinStack));
    return size;
}

}  // namespace runner
