// CaseFailure, the failure hook and fatal runner errors.
//
// A failing check calls raise_case_failure: the hook writes the failure
// report at once (into the thread's sink, else to standard error), before
// anything unwinds; then a CaseFailure unwinds the body, releasing what it
// owns, up to the runner's boundary around the body.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace runner {

struct SourcePosition {
    std::string_view file;  // as the source records it, relative to the project
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    static SourcePosition from(const std::source_location& where) {
        return {where.file_name(), where.line(), where.column()};
    }
};

class CaseFailure : public std::exception {
public:
    CaseFailure(std::string message, SourcePosition where) : message_(std::move(message)), where_(where) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    const SourcePosition& where() const { return where_; }

private:
    std::string message_;
    SourcePosition where_;
};

// Fails the calling case: writes the report, then unwinds with a CaseFailure.
[[noreturn]] void raise_case_failure(std::string message,
                                     std::source_location where = std::source_location::current());

// Ends the process with exit status 101 after a failure report on the
// calling thread (the runner's main thread: to standard error).
[[noreturn]] void fatal_runner_error(std::string message,
                                     std::source_location where = std::source_location::current());

// The failure hook: writes one failure report for the calling thread. Out of
// memory, it throws std::bad_alloc and writes nothing.
void report_failure(std::string_view message, SourcePosition where);

// Reports a failure that is not a CaseFailure (any other exception) when it
// reaches a boundary: its type and what() become the report's message.
void report_foreign_failure(std::exception_ptr failure,
                            std::source_location where = std::source_location::current());

// The type of a failure that is not a CaseFailure, as reports describe it
// ("std::runtime_error"), and its what() text when it has one.
struct FailureDescription {
    std::string type_name;
    std::string what;
    bool has_what = false;
};
FailureDescription describe_failure(std::exception_ptr failure);

// The first-report flag, for tests: set until the first report written
// without a backtrace request carried the note.
bool backtrace_note_pending();

}  // namespace runner
