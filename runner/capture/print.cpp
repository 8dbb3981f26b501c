#include "runner/capture/print.hpp"

#include <iostream>
#include <mutex>
#include <streambuf>

#include "platform/console.hpp"
#include "runner/capture/sink.hpp"

namespace runner {

namespace {

// Guards the real streams. seize_real_streams() locks it and never unlocks.
std::recursive_mutex& real_streams_lock() {
    static std::recursive_mutex lock;
    return lock;
}

platform::Status write_real(platform::StdStream stream, std::string_view bytes) {
    std::lock_guard lock(real_streams_lock());
    return platform::write_std(stream, bytes);
}

void print_to(platform::StdStream stream, std::string_view bytes) {
    if (CaptureSink* sink = attached_sink()) {
        sink->append(bytes);
        return;
    }
    (void)write_real(stream, bytes);  // what a case prints has nowhere else to go
}

// An unbuffered stream buffer that sends every piece through print_to, so
// that each thread's iostream output follows that thread's sink.
class RoutingBuffer final : public std::streambuf {
public:
    explicit RoutingBuffer(platform::StdStream stream) : stream_(stream) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        char c = traits_type::to_char_type(ch);
        print_to(stream_, std::string_view(&c, 1));
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        print_to(stream_, std::string_view(s, static_cast<std::size_t>(n)));
        return n;
    }

private:
    platform::StdStream stream_;
};

}  // namespace

void print_stdout(std::string_view bytes) { print_to(platform::StdStream::Output, bytes); }

void print_stderr(std::string_view bytes) { print_to(platform::StdStream::Error, bytes); }

platform::Status write_real_stdout(std::string_view bytes) { return write_real(platform::StdStream::Output, bytes); }

platform::Status write_real_stderr(std::string_view bytes) { return write_real(platform::StdStream::Error, bytes); }

platform::Status flush_real_stdout() {
    std::lock_guard lock(real_streams_lock());
    return platform::flush_std(platform::StdStream::Output);
}

void seize_real_streams() { real_streams_lock().lock(); }

void route_standard_streams() {
    // Never destroyed: the standard streams flush through them at exit,
    // after every static object of this library has been destroyed.
    static RoutingBuffer& out_buffer = *new RoutingBuffer(platform::StdStream::Output);
    static RoutingBuffer& err_buffer = *new RoutingBuffer(platform::StdStream::Error);
    static std::once_flag once;
    std::call_once(once, [] {
        std::cout.flush();
        std::cerr.flush();
        std::cout.rdbuf(&out_buffer);
        std::cerr.rdbuf(&err_buffer);
        std::clog.rdbuf(&err_buffer);
    });
}

}  // namespace runner
