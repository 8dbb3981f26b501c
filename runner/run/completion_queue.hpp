// The completion queue: many case threads send, the runner's main thread
// receives. Unbounded, so sending never blocks; never closed, so the sends
// of cases abandoned by fail-fast still succeed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "runner/outcome.hpp"

namespace runner {

class CompletionQueue {
public:
    using Clock = std::chrono::steady_clock;

    void send(CompletedCase completed) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(completed));
        }
        ready_.notify_one();
    }

    // Waits as long as it takes for the next result.
    CompletedCase receive() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !items_.empty(); });
        return pop_front();
    }

    // Waits until the deadline at most; nothing when it passed first.
    std::optional<CompletedCase> receive_until(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [this] { return !items_.empty(); })) return std::nullopt;
        return pop_front();
    }

private:
    CompletedCase pop_front() {
        CompletedCase front = std::move(items_.front());
        items_.pop_front();
        return front;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<CompletedCase> items_;
};

}  // namespace runner
