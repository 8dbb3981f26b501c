#include "runner/capture/last_words.hpp"

#include <chrono>
#include <exception>
#include <mutex>

#include "platform/process.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/process_end.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/thread_output.hpp"

namespace runner {

namespace {

void report_last_words() {
    // Nothing else may write from here on, so the last words stay whole.
    seize_real_streams(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    flush_thread_stdout();
    if (SinkRef sink = detach_sink()) (void)write_real_stdout(sink->take());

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
    // One thread's last words: another thread's crash or exit ends the
    // process while this one waits.
    if (claim_last_words() == LastWords::ClaimedByAnother) wait_for_the_end();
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
