// Windows: threads with an exact stack reservation, named for debuggers.
#include <algorithm>
#include <limits>
#include <memory>

#include "platform/crash_handling.hpp"
#include "platform/system_function.hpp"
#include "platform/thread.hpp"
#include "platform/windows/win32.hpp"

namespace platform {

using windows::as_handle;
using windows::last_error;

namespace {

// Runs on the new thread with the ThreadStart record that spawn_thread was given. The entry gets
// the record back, so it can cast it to its own derived type, and it runs while a CrashStack lives
// on this thread's stack.
DWORD WINAPI thread_trampoline(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    const CrashStack crash_stack;
    start->entry(start);
    return 0;
}

// Derives from ThreadStart so its address can travel through the trampoline as a ThreadStart*;
// run_named_body casts it back.
struct NamedBody : ThreadStart {
    std::string os_name;
    std::function<void()> body;
};

void run_named_body(ThreadStart* start) {
    // Takes ownership of the record that spawn_thread released, so the record is deleted when the
    // body returns or unwinds.
    std::unique_ptr<NamedBody> named(static_cast<NamedBody*>(start));
    // An empty name leaves the system's thread description untouched.
    if (!named->os_name.empty()) set_current_thread_os_name(named->os_name);
    named->body();
}

using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);

// Looked up at run time: older systems lack these functions.
template <class Fn>
Fn thread_function(const char* name) {
    return reinterpret_cast<Fn>(system_function(name));
}

}  // namespace

// The moved-from thread stops being joinable, so only this object closes the handle.
Thread::Thread(Thread&& other) noexcept : native_(other.native_), joinable_(other.joinable_) {
    other.joinable_ = false;
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // The handle this object held is closed first; that thread runs on, detached.
        if (joinable_) ::CloseHandle(reinterpret_cast<HANDLE>(native_));
        native_ = other.native_;
        joinable_ = other.joinable_;
        other.joinable_ = false;
    }
    return *this;
}

Thread::~Thread() {
    if (joinable_) ::CloseHandle(reinterpret_cast<HANDLE>(native_));  // the thread runs on, detached
}

Status Thread::join() {
    // A default-built, moved-from or already joined thread fails here instead of waiting on a
    // stale handle.
    if (!joinable_) return windows::win32_error(ERROR_INVALID_HANDLE);
    // Cleared before the wait, so the handle is closed once, here, even when the wait fails.
    joinable_ = false;
    HANDLE handle = reinterpret_cast<HANDLE>(native_);
    DWORD waited = ::WaitForSingleObject(handle, INFINITE);
    Status result = waited == WAIT_OBJECT_0 ? Status{} : Status{last_error()};
    ::CloseHandle(handle);
    return result;
}

Result<Thread> spawn_thread(std::size_t stack_size, ThreadStart* start) {
    // The size is a reservation, exactly as asked; without the flag it would
    // be committed memory. Sizes beyond any address space saturate rather
    // than wrap when the system rounds them up, so that it refuses them.
    stack_size = std::min(stack_size, std::numeric_limits<std::size_t>::max() / 2);
    HANDLE handle = ::CreateThread(nullptr, stack_size, thread_trampoline, start, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                   nullptr);
    // When creation fails the entry never runs, and the caller still owns start.
    if (handle == nullptr) return last_error();
    Thread thread;
    thread.native_ = reinterpret_cast<std::uintptr_t>(handle);
    thread.joinable_ = true;
    return thread;
}

Result<Thread> spawn_thread(const ThreadOptions& options, std::function<void()> body) {
    auto named = std::make_unique<NamedBody>();
    named->entry = run_named_body;
    named->os_name = options.os_name;
    named->body = std::move(body);
    Result<Thread> thread = spawn_thread(options.stack_size, named.get());
    // On failure the unique_ptr still owns the record and deletes it, since no thread will.
    if (thread) named.release();  // the new thread owns it now
    return thread;
}

// Win32 codes arrive in the system category; anything else falls through to the portable
// conditions below.
bool is_resource_exhausted(std::error_code code) {
    if (code.category() == std::system_category()) {
        switch (code.value()) {
            case ERROR_NOT_ENOUGH_MEMORY:
            case ERROR_OUTOFMEMORY:
            case ERROR_NO_SYSTEM_RESOURCES:
            case ERROR_COMMITMENT_LIMIT:
            case ERROR_MAX_THRDS_REACHED:
                return true;
            default:
                break;
        }
    }
    return code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory;
}

std::uint64_t current_thread_id() { return ::GetCurrentThreadId(); }

void set_current_thread_os_name(std::string_view name) {
    // Looked up once, on the first call; a null pointer means the system lacks the function, and
    // naming is skipped.
    static const auto set_description = thread_function<SetThreadDescriptionFn>("SetThreadDescription");
    if (set_description == nullptr) return;
    std::wstring wide = windows::wide_from_utf8(name);
    (void)set_description(::GetCurrentThread(), wide.c_str());
}

std::optional<std::string> current_thread_os_name() {
    static const auto get_description = thread_function<GetThreadDescriptionFn>("GetThreadDescription");
    if (get_description == nullptr) return std::nullopt;
    PWSTR description = nullptr;
    // A failed call or a null buffer yields no name rather than an empty one.
    if (!SUCCEEDED(get_description(::GetCurrentThread(), &description)) || description == nullptr) return std::nullopt;
    // The system allocates the description, and it is freed with LocalFree once it has been
    // converted.
    std::string name = windows::utf8_from_wide(description);
    ::LocalFree(description);
    return name;
}

}  // namespace platform
