#include "runner/capture/failure.hpp"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <typeinfo>

#include "platform/backtrace.hpp"
#include "platform/process.hpp"
#include "platform/thread.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/process_end.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/threads.hpp"
#include "runner/env_names.hpp"
#include "runner/environment.hpp"

namespace runner {

namespace {

enum class BacktraceStyle { None, Short, Full };

BacktraceStyle read_backtrace_style() {
    std::optional<std::string> value = ProcessEnvironment().text(env_names::kBacktrace);
    if (!value || *value == "0") return BacktraceStyle::None;
    if (*value == "full") return BacktraceStyle::Full;
    return BacktraceStyle::Short;
}

// Read once and kept. Not in a static's initialiser: one that runs out of
// memory where nothing catches it stays half done, and the terminate
// handler's own report would then fail on it without end.
BacktraceStyle backtrace_style() {
    static std::atomic<int> known{-1};
    int style = known.load(std::memory_order_relaxed);
    if (style < 0) {
        style = static_cast<int>(read_backtrace_style());
        known.store(style, std::memory_order_relaxed);
    }
    return static_cast<BacktraceStyle>(style);
}

// Process-wide state of the failure hook.
std::mutex g_report_lock;
std::atomic<bool> g_first_report{true};
// Set while this thread holds the report lock. A report that fails there
// (out of memory) where nothing can catch it ends in the terminate handler,
// whose own report must not wait for the lock this thread never released.
thread_local bool t_reporting = false;

class ReportLock {
public:
    ReportLock() : lock_(g_report_lock) { t_reporting = true; }
    ~ReportLock() { t_reporting = false; }
    ReportLock(const ReportLock&) = delete;
    ReportLock& operator=(const ReportLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
};

std::string note_text() {
    return "note: run with `" + std::string(env_names::kBacktrace) +
           "=1` environment variable to display a backtrace\n";
}

bool is_failure_machinery(const std::string& function) {
    if (function.find("runner::") == 0) {
        return function.find("report_failure") != std::string::npos ||
               function.find("stack_trace_text") != std::string::npos ||
               function.find("raise_case_failure") != std::string::npos ||
               function.find("fatal_runner_error") != std::string::npos ||
               function.find("write_report") != std::string::npos;
    }
    // The library's checks and failures, which only raise the case failure
    // (a template's name begins with its return type).
    for (std::string_view part : {"testrun::fail", "testrun::expect_ok<", "testrun::detail::"}) {
        if (function.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string stack_trace_text(BacktraceStyle style) {
    std::vector<platform::StackFrame> frames = platform::capture_stack_trace();
    std::string text = "stack backtrace:\n";
    std::size_t shown = 0;
    for (const platform::StackFrame& frame : frames) {
        // The short form leaves out the failure machinery itself.
        if (style == BacktraceStyle::Short && is_failure_machinery(frame.function)) continue;
        char index[16];
        std::snprintf(index, sizeof index, "%4zu: ", shown++);
        text += index;
        text += frame.function.empty() ? "<unknown>" : frame.function;
        text += "\n";
        if (style == BacktraceStyle::Full) {
            char where[64];
            std::snprintf(where, sizeof where, "             at 0x%zx in ", static_cast<std::size_t>(frame.address));
            text += where;
            text += frame.module.empty() ? "<unknown module>" : frame.module;
            text += "\n";
        }
    }
    if (style == BacktraceStyle::Short) {
        text += "note: Some details are omitted, run with `" + std::string(env_names::kBacktrace) +
                "=full` for a verbose backtrace.\n";
    }
    return text;
}

void write_report(std::string_view text) {
    if (CaptureSink* sink = attached_sink()) {
        sink->append(text);
    } else {
        (void)write_real_stderr(text);  // a report that cannot be written is dropped
    }
}

}  // namespace

void report_failure(std::string_view message, SourcePosition where) {
    if (t_reporting) return;  // see t_reporting: the report under way is lost
    const BacktraceStyle style = backtrace_style();
    std::string head;
    head.reserve(128 + message.size());
    head += "\nthread '";
    head += current_thread_name();
    head += "' (";
    head += std::to_string(platform::current_thread_id());
    head += ") panicked at ";
    // Files are recorded with "/"; the report names them as the platform does.
    for (char c : where.file) head += c == '/' ? static_cast<char>(std::filesystem::path::preferred_separator) : c;
    head += ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ":\n";
    head += message;
    head += "\n";

    ReportLock lock;
    // The whole report goes out in one piece, so parallel reports never mix.
    if (style == BacktraceStyle::None) {
        if (g_first_report.exchange(false)) head += note_text();
    } else {
        head += stack_trace_text(style);
    }
    write_report(head);
}

void raise_case_failure(std::string message, std::source_location where) {
    SourcePosition position = SourcePosition::from(where);
    report_failure(message, position);
    throw CaseFailure(std::move(message), position);
}

void fatal_runner_error(std::string message, std::source_location where) {
    report_failure(message, SourcePosition::from(where));
    end_process(101);
}

FailureDescription describe_failure(std::exception_ptr failure) {
    FailureDescription description;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        description.type_name = platform::readable_type_name(typeid(e).name());
        description.what = e.what();
        description.has_what = true;
    } catch (...) {
        description.type_name = platform::current_exception_type_name();
    }
    return description;
}

void report_foreign_failure(std::exception_ptr failure, std::source_location where) {
    FailureDescription description = describe_failure(failure);
    std::string message = "uncaught exception of type " + description.type_name;
    if (description.has_what) message += ": " + description.what;
    report_failure(message, SourcePosition::from(where));
}

bool backtrace_note_pending() { return g_first_report.load(); }

}  // namespace runner
