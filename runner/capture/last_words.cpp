#include "runner/capture/last_words.hpp"

#include <exception>
#include <mutex>

#include "platform/process.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/sink.hpp"

namespace runner {

namespace {

void report_last_words() {
    // Nothing else may write from here on, so the last words stay whole.
    seize_real_streams();
    if (SinkRef sink = detach_sink()) (void)write_real_stdout(sink->contents());

    std::exception_ptr current = std::current_exception();
    bool reported = false;
    if (current) {
        try {
            std::rethrow_exception(current);
        } catch (const CaseFailure&) {
            reported = true;  // its report was written when it was raised
        } catch (...) {
        }
    }
    if (!reported) {
        if (current) {
            report_foreign_failure(current);
        } else {
            report_failure("the process was terminated without an active failure",
                           SourcePosition::from(std::source_location::current()));
        }
    }
}

[[noreturn]] void last_words() {
    try {
        report_last_words();
    } catch (...) {
        // No memory left to report with: the leftovers go all the same.
    }
    platform::abort_process();
}

}  // namespace

void install_last_words_handler() {
    static std::once_flag once;
    std::call_once(once, [] { std::set_terminate(last_words); });
}

}  // namespace runner
