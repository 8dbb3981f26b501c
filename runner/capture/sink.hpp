// Capture sinks and the per-thread slot that finds them.
//
// While capture is on, each running case has a sink: a locked byte buffer
// shared by reference count between the case's thread and every thread it
// starts. A thread is attached to at most one sink.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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

private:
    mutable std::mutex mutex_;
    std::string bytes_;
};

using SinkRef = std::shared_ptr<CaptureSink>;

// The calling thread's sink, or null.
SinkRef current_sink();
// Attaches sink to the calling thread; returns the sink it replaces.
SinkRef attach_sink(SinkRef sink);
// Detaches the calling thread's sink and returns it.
SinkRef detach_sink();

}  // namespace runner
