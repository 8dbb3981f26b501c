// Capture sinks and the per-thread slot that finds them.
//
// While capture is on, each running case has a sink: a locked byte buffer
// shared by reference count between the case's thread and every thread it
// starts. A thread is attached to at most one sink. The slot is a plain
// pointer holding one counted reference, so that threads pay nothing at exit
// for having had a sink.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace runner {

class CaptureSink {
public:
    void append(std::string_view bytes) {
        std::lock_guard lock(mutex_);
        bytes_.append(bytes);
    }
    std::string contents() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    // Takes the bytes out without copying them; the sink is empty after.
    std::string take() {
        std::lock_guard lock(mutex_);
        return std::exchange(bytes_, std::string());
    }
    // For the last words of a process: calls read(bytes) with the sink
    // locked, when the lock can be had by the deadline (the thread that
    // holds it may have crashed); false when it cannot. Allocates nothing.
    template <class Read>
    bool try_read(std::chrono::steady_clock::time_point deadline, Read read) const noexcept {
        while (!mutex_.try_lock()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        read(std::string_view(bytes_));
        mutex_.unlock();
        return true;
    }

private:
    friend class SinkRef;
    mutable std::mutex mutex_;
    std::string bytes_;
    std::atomic<std::size_t> refs_{0};
};

// A counted reference to a sink; the last one destroys it.
class SinkRef {
public:
    SinkRef() = default;
    static SinkRef make() { return SinkRef(new CaptureSink); }

    SinkRef(const SinkRef& other) : sink_(other.sink_) { retain(); }
    SinkRef(SinkRef&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
    SinkRef& operator=(SinkRef other) noexcept {
        std::swap(sink_, other.sink_);
        return *this;
    }
    ~SinkRef() { release(); }

    CaptureSink* get() const { return sink_; }
    CaptureSink* operator->() const { return sink_; }
    explicit operator bool() const { return sink_ != nullptr; }

    // Hands the counted reference over as a plain pointer, and takes one back.
    CaptureSink* leak() { return std::exchange(sink_, nullptr); }
    static SinkRef adopt(CaptureSink* sink) {
        SinkRef ref;
        ref.sink_ = sink;
        return ref;
    }

private:
    explicit SinkRef(CaptureSink* sink) : sink_(sink) { retain(); }
    void retain() {
        if (sink_ != nullptr) sink_->refs_.fetch_add(1, std::memory_order_relaxed);
    }
    void release() {
        if (sink_ != nullptr && sink_->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete sink_;
    }

    CaptureSink* sink_ = nullptr;
};

// The calling thread's sink, or null. The pointer stays valid while the
// thread stays attached.
CaptureSink* attached_sink();
// A counted reference to the calling thread's sink, or an empty one.
SinkRef current_sink();
// Attaches sink to the calling thread; returns the sink it replaces.
SinkRef attach_sink(SinkRef sink);
// Detaches the calling thread's sink and returns it.
SinkRef detach_sink();

}  // namespace runner
