// Threads with a chosen stack size and an operating-system name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/result.hpp"

namespace platform {

struct ThreadOptions {
    // Given to the operating system as the thread's description, shortened
    // where the system limits its length. Empty: the system's default.
    std::string os_name;
    std::size_t stack_size = 2 * 1024 * 1024;
};

// A started thread. Dropping it without joining lets the thread run on, detached.
class Thread {
public:
    Thread() = default;
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool joinable() const { return joinable_; }
    Status join();

private:
    friend Result<Thread> spawn_thread(std::size_t stack_size, struct ThreadStart* start);
    std::uintptr_t native_ = 0;
    bool joinable_ = false;
};

// What a new thread runs: start->entry(start). Callers embed it in their own
// block, so starting a thread allocates nothing here; the block must stay
// alive until entry is running, and entry owns it from then on.
struct ThreadStart {
    void (*entry)(ThreadStart* self) = nullptr;
};

// Starts a thread with the given stack size; it is nameless until it names
// itself. A refusal for lack of resources comes back as an error for which
// is_resource_exhausted() is true.
Result<Thread> spawn_thread(std::size_t stack_size, ThreadStart* start);

// The same for a function object, named for the operating system.
Result<Thread> spawn_thread(const ThreadOptions& options, std::function<void()> body);

// True when a refused thread was refused for lack of memory or resources (a
// thread or process limit), as opposed to a permanent refusal.
bool is_resource_exhausted(std::error_code code);

// The operating system's numeric id of the calling thread.
std::uint64_t current_thread_id();

// Names the calling thread for the operating system (debuggers, ps).
void set_current_thread_os_name(std::string_view name);

// The calling thread's name as the operating system keeps it, when it can
// be read back.
std::optional<std::string> current_thread_os_name();

}  // namespace platform
