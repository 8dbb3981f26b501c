/*
 * A thread_local pointer owns one counted reference; attach and detach move it in and out as
 * SinkRef.
 */
#include "runner/capture/sink.hpp"

namespace runner {

namespace {
// Holds one counted reference while set.
thread_local CaptureSink* t_sink = nullptr;
}  // namespace

CaptureSink* attached_sink() { return t_sink; }

SinkRef current_sink() {
    // Borrowed by adopting then leaking back, so only the returned copy adds a reference.
    SinkRef owned = SinkRef::adopt(t_sink);
    SinkRef copy = owned;
    owned.leak();
    return copy;
}

SinkRef attach_sink(SinkRef sink) { return SinkRef::adopt(std::exchange(t_sink, sink.leak())); }

SinkRef detach_sink() { return SinkRef::adopt(std::exchange(t_sink, nullptr)); }

}  // namespace runner
