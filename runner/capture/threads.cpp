#include "runner/capture/threads.hpp"

#include <charconv>
#include <exception>
#include <utility>

#include "runner/capture/failure.hpp"
#include "runner/capture/sink.hpp"
#include "runner/env_names.hpp"
#include "runner/environment.hpp"

namespace runner {

namespace {

std::atomic<bool> g_inherit_capture{false};

thread_local std::optional<std::string> t_name;

constexpr std::size_t kDefaultStack = 2 * 1024 * 1024;

}  // namespace

bool JoinHandle::join() {
    if (!thread_.joinable()) return finished_->load();
    (void)thread_.join();
    return finished_->load();
}

platform::Result<JoinHandle> start_thread(std::string name, std::function<void()> body) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    SinkRef inherited = g_inherit_capture.load(std::memory_order_relaxed) ? current_sink() : nullptr;
    platform::ThreadOptions options{name, thread_stack_size()};
    auto run = [finished, inherited = std::move(inherited), name = std::move(name), body = std::move(body)]() mutable {
        if (!name.empty()) t_name = std::move(name);
        if (inherited) attach_sink(std::move(inherited));
        try {
            body();
            finished->store(true);
        } catch (const CaseFailure&) {
            // Its report was written when it was raised.
        } catch (...) {
            report_foreign_failure(std::current_exception());
        }
        detach_sink();
    };
    platform::Result<platform::Thread> thread = platform::spawn_thread(options, std::move(run));
    if (!thread) return std::move(thread).error();
    return JoinHandle(std::move(thread).value(), std::move(finished));
}

void inherit_capture_in_new_threads() { g_inherit_capture.store(true); }

std::string_view current_thread_name() {
    if (t_name) return *t_name;
    return "<unnamed>";
}

void set_current_thread_name(std::string name) { t_name = std::move(name); }

std::size_t stack_size_from(const std::optional<std::string>& variable) {
    if (!variable || variable->empty()) return kDefaultStack;
    std::string_view digits = *variable;
    if (digits.front() == '+') digits.remove_prefix(1);
    std::size_t size = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return kDefaultStack;
    return size;
}

std::size_t thread_stack_size() {
    static const std::size_t size = stack_size_from(ProcessEnvironment().text(env_names::kMinStack));
    return size;
}

}  // namespace runner
