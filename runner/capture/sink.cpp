#include "runner/capture/sink.hpp"

#include <utility>

namespace runner {

namespace {
thread_local SinkRef t_sink;
}

SinkRef current_sink() { return t_sink; }

SinkRef attach_sink(SinkRef sink) { return std::exchange(t_sink, std::move(sink)); }

SinkRef detach_sink() { return std::exchange(t_sink, nullptr); }

}  // namespace runner
