/*
 * Starts and owns POSIX threads. spawn_thread sets a page-rounded stack size and runs
 * thread_trampoline, which keeps a CrashStack alive while the start record's entry runs. The
 * std::function form wraps the body in a heap NamedBody that the new thread owns, names itself
 * from and runs. Thread holds the native handle and a joinable flag; dropping or overwriting a
 * joinable Thread detaches it.
 */
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <memory>

#include "platform/crash_handling.hpp"
#include "platform/thread.hpp"

namespace platform {

namespace {

extern "C" void* thread_trampoline(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    const CrashStack crash_stack;
    start->entry(start);
    return nullptr;
}

struct NamedBody : ThreadStart {
    std::string os_name;
    std::function<void()> body;
};

void run_named_body(ThreadStart* start) {
    // Taking ownership first frees the record once the body returns.
    std::unique_ptr<NamedBody> named(static_cast<NamedBody*>(start));
    if (!named->os_name.empty()) set_current_thread_os_name(named->os_name);
    named->body();
}

std::size_t usable_stack_size(std::size_t requested) {
    const std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    // Sizes beyond any address space saturate rather than wrap when rounded
    // up; the system then refuses to map them, as it does any size too big.
    const std::size_t maximum = std::numeric_limits<std::size_t>::max() / 2;
    // Requests below PTHREAD_STACK_MIN, zero included, are raised to it.
    std::size_t size = std::clamp(requested, minimum, maximum);
    long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) {
        std::size_t p = static_cast<std::size_t>(page);
        // Rounds up to whole pages: with 4096-byte pages, a request of 100000 becomes 25 pages,
        // 102400 bytes.
        size = (size + p - 1) / p * p;
    }
    return size;
}

}  // namespace

Thread::Thread(Thread&& other) noexcept : native_(other.native_), joinable_(other.joinable_) {
    other.joinable_ = false;
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // The thread this object held is detached, so its resources go when it ends; nothing waits
        // for it.
        if (joinable_) ::pthread_detach(static_cast<pthread_t>(native_));
        native_ = other.native_;
        joinable_ = other.joinable_;
        other.joinable_ = false;
    }
    return *this;
}

Thread::~Thread() {
    if (joinable_) ::pthread_detach(static_cast<pthread_t>(native_));
}

Status Thread::join() {
    if (!joinable_) return Error::from_errno(EINVAL);
    // Cleared before joining, so a later destructor or join does not touch the handle again, even
    // after a failed join.
    joinable_ = false;
    int rc = ::pthread_join(static_cast<pthread_t>(native_), nullptr);
    if (rc != 0) return Error::from_errno(rc);
    return {};
}

Result<Thread> spawn_thread(std::size_t stack_size, ThreadStart* start) {
    pthread_attr_t attr;
    if (int rc = ::pthread_attr_init(&attr); rc != 0) return Error::from_errno(rc);
    int rc = ::pthread_attr_setstacksize(&attr, usable_stack_size(stack_size));
    if (rc != 0) {
        ::pthread_attr_destroy(&attr);
        return Error::from_errno(rc);
    }
    pthread_t native;
    rc = ::pthread_create(&native, &attr, thread_trampoline, start);
    ::pthread_attr_destroy(&attr);
    // On failure no thread started, so start stays with the caller.
    if (rc != 0) return Error::from_errno(rc);
    Thread thread;
    thread.native_ = static_cast<std::uintptr_t>(native);
    thread.joinable_ = true;
    return thread;
}

Result<Thread> spawn_thread(const ThreadOptions& options, std::function<void()> body) {
    auto named = std::make_unique<NamedBody>();
    named->entry = run_named_body;
    named->os_name = options.os_name;
    named->body = std::move(body);
    // If spawning fails, named still owns the record and frees it on return.
    Result<Thread> thread = spawn_thread(options.stack_size, named.get());
    if (thread) named.release();  // the new thread owns it now
    return thread;
}

bool is_resource_exhausted(std::error_code code) {
    return code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory;
}

// The kernel's thread id, not the pthread_t handle.
std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(::gettid()); }

void set_current_thread_os_name(std::string_view name) {
    // Linux keeps 15 bytes of a thread's name; cut at a character boundary.
    constexpr std::size_t kLimit = 15;
    std::string shortened(name.substr(0, kLimit));
    if (name.size() > kLimit) {
        std::size_t end = kLimit;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        shortened.resize(end);
    }
    ::pthread_setname_np(::pthread_self(), shortened.c_str());
}

std::optional<std::string> current_thread_os_name() {
    char name[64] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0) return std::nullopt;
    return std::string(name);
}

}  // namespace platform
