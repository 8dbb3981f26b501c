// The completion queue: many case threads send, the runner's main thread
// receives. Unbounded, so sending never blocks; never closed, so the sends
// of cases abandoned by fail-fast still succeed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "runner/outcome.hpp"

namespace runner {

class CompletionQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Room for every result of a run: sending then never allocates, so a
    // case that ran out of memory can still be heard of.
    void reserve(std::size_t results) { items_.reserve(results); }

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
        ready_.wait(lock, [this] { return next_ < items_.size(); });
        return pop_front();
    }

    // Waits until the deadline at most; nothing when it passed first.
    std::optional<CompletedCase> receive_until(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [this] { return next_ < items_.size(); })) return std::nullopt;
        return pop_front();
    }

private:
    // Taken items stay as husks until the queue runs empty; then the storage
    // is reused, so a steady run allocates nothing per result.
    CompletedCase pop_front() {
        CompletedCase front = std::move(items_[next_++]);
        if (next_ == items_.size()) {
            items_.clear();
            next_ = 0;
        }
        return front;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<CompletedCase> items_;
    std::size_t next_ = 0;
};

}  // namespace runner
