#include "runner/capture/thread_output.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "platform/console.hpp"
#include "runner/capture/print.hpp"

namespace runner {

namespace {

// As large as the C library's buffer of a stream.
constexpr std::size_t kBufferSize = 8192;

// One thread's buffer. Buffers are never freed: a thread that ends gives
// its buffer back for the next thread, and the list of them only grows, so
// that the end of the process can walk it without a lock.
struct ThreadBuffer {
    std::mutex lock;
    std::size_t used = 0;
    std::atomic<bool> taken{true};
    ThreadBuffer* next = nullptr;
    char data[kBufferSize];
};

std::atomic<ThreadBuffer*> g_buffers{nullptr};
std::atomic<bool> g_by_line{false};

thread_local ThreadBuffer* t_buffer = nullptr;

// Called with the buffer's lock held.
void write_out(ThreadBuffer& buffer) {
    if (buffer.used == 0) return;
    (void)write_real_stdout(std::string_view(buffer.data, buffer.used));  // what cannot be written is lost, as before
    buffer.used = 0;
}

// Gives the buffer back when its thread ends, after writing it out.
struct GiveBack {
    ~GiveBack() {
        if (t_buffer == nullptr) return;
        {
            std::lock_guard lock(t_buffer->lock);
            write_out(*t_buffer);
        }
        t_buffer->taken.store(false, std::memory_order_release);
        t_buffer = nullptr;
    }
};

ThreadBuffer& own_buffer() {
    if (t_buffer != nullptr) return *t_buffer;
    static thread_local GiveBack give_back;  // made once per thread, here
    (void)give_back;
    for (ThreadBuffer* buffer = g_buffers.load(std::memory_order_acquire); buffer != nullptr; buffer = buffer->next) {
        bool expected = false;
        if (buffer->taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
            t_buffer = buffer;
            return *buffer;
        }
    }
    auto* made = new ThreadBuffer;
    made->next = g_buffers.load(std::memory_order_relaxed);
    while (!g_buffers.compare_exchange_weak(made->next, made, std::memory_order_release, std::memory_order_relaxed)) {
    }
    t_buffer = made;
    return *made;
}

}  // namespace

void set_thread_output_line_buffered(bool by_line) { g_by_line.store(by_line); }

void buffer_thread_stdout(std::string_view bytes) {
    ThreadBuffer& buffer = own_buffer();
    std::lock_guard lock(buffer.lock);
    if (bytes.size() > kBufferSize - buffer.used) {
        write_out(buffer);
        if (bytes.size() >= kBufferSize) {
            (void)write_real_stdout(bytes);  // too big to keep: it goes out as it is
            return;
        }
    }
    std::memcpy(buffer.data + buffer.used, bytes.data(), bytes.size());
    buffer.used += bytes.size();
    if (g_by_line.load(std::memory_order_relaxed) && std::memchr(bytes.data(), '\n', bytes.size()) != nullptr) {
        write_out(buffer);
    }
}

void flush_thread_stdout() {
    if (t_buffer == nullptr) return;
    std::lock_guard lock(t_buffer->lock);
    write_out(*t_buffer);
}

void flush_every_thread_stdout(std::chrono::steady_clock::time_point deadline, bool crashing) noexcept {
    for (ThreadBuffer* buffer = g_buffers.load(std::memory_order_acquire); buffer != nullptr; buffer = buffer->next) {
        bool locked = buffer->lock.try_lock();
        while (!locked && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            locked = buffer->lock.try_lock();
        }
        if (!locked) continue;
        if (crashing) {
            platform::write_std_raw(platform::StdStream::Output, std::string_view(buffer->data, buffer->used));
            buffer->used = 0;
        } else {
            try {
                write_out(*buffer);
            } catch (...) {
                // What cannot be written is lost, as any other unwritten output.
            }
        }
        buffer->lock.unlock();
    }
}

void forget_thread_stdout_in_fork_child() noexcept {
    for (ThreadBuffer* buffer = g_buffers.load(std::memory_order_acquire); buffer != nullptr; buffer = buffer->next) {
        // Another thread of the parent may have held it: that thread is not here.
        new (&buffer->lock) std::mutex;
        buffer->used = 0;
    }
}

}  // namespace runner
