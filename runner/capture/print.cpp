#include "runner/capture/print.hpp"

#include <atomic>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <thread>

#include "platform/console.hpp"
#include "platform/exit_calls.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/thread_output.hpp"

namespace runner {

namespace {

// Guards the real streams. seize_real_streams() locks it and never unlocks.
// Never destroyed: the streams are written until the process ends. Made
// anew in the child of a fork, where a thread of the parent may hold it.
std::atomic<std::recursive_mutex*> g_real_streams{new std::recursive_mutex};

std::recursive_mutex& real_streams_lock() { return *g_real_streams.load(std::memory_order_acquire); }

platform::Status write_real(platform::StdStream stream, std::string_view bytes) {
    std::lock_guard lock(real_streams_lock());
    return platform::write_std(stream, bytes);
}

void print_to(platform::StdStream stream, std::string_view bytes) {
    if (CaptureSink* sink = attached_sink()) {
        sink->append(bytes);
        return;
    }
    if (stream == platform::StdStream::Output) {
        buffer_thread_stdout(bytes);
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
    // std::flush and std::endl write out what this thread holds back.
    int sync() override {
        if (stream_ == platform::StdStream::Output && attached_sink() == nullptr) flush_thread_stdout();
        return 0;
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

void seize_real_streams(std::chrono::steady_clock::time_point deadline) noexcept {
    std::recursive_mutex& lock = real_streams_lock();
    // Another thread may hold it for a while (a write to a full pipe), and
    // a crashed one for ever: past the deadline the last words go without.
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// In the child of a fork, on the thread that called fork: what it prints
// goes to the real streams (its copy of the case's sink has no reader), and
// the locks that other threads of the parent held are made anew.
void after_fork_in_child() {
    (void)detach_sink().leak();  // the parent's reference, not the child's to give back
    g_real_streams.store(new std::recursive_mutex, std::memory_order_release);
    forget_thread_stdout_in_fork_child();
}

}  // namespace

void route_standard_streams() {
    // Never destroyed: the standard streams flush through them at exit,
    // after every static object of this library has been destroyed.
    static RoutingBuffer& out_buffer = *new RoutingBuffer(platform::StdStream::Output);
    static RoutingBuffer& err_buffer = *new RoutingBuffer(platform::StdStream::Error);
    static std::once_flag once;
    std::call_once(once, [] {
        // As the C library buffers standard output.
        set_thread_output_line_buffered(platform::stdout_is_terminal());
        platform::on_fork_child(after_fork_in_child);
        std::cout.flush();
        std::cerr.flush();
        std::cout.rdbuf(&out_buffer);
        std::cerr.rdbuf(&err_buffer);
        std::clog.rdbuf(&err_buffer);
    });
}

}  // namespace runner
