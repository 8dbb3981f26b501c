#include "runner/capture/process_end.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/console.hpp"
#include "platform/crash_handling.hpp"
#include "platform/exit_calls.hpp"
#include "platform/process.hpp"
#include "platform/thread.hpp"
#include "runner/capture/fixed_text.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/thread_output.hpp"
#include "runner/capture/threads.hpp"
#include "runner/registry/running_cases.hpp"

namespace runner {

namespace {

// The operating system's id of the thread that writes the last words; 0
// until one does.
std::atomic<std::uint64_t> g_last_words_thread{0};
// From the start of a run until the runner ends the process itself with
// exit(): an exit call then fails the run, and a crash names the cases.
std::atomic<bool> g_run_under_way{false};

// How long the last words wait, in all, for a lock another thread holds.
constexpr std::chrono::seconds kLockBudget{1};
// How long a thread that found the last words claimed waits for the end.
constexpr std::chrono::seconds kEndWait{30};

using Clock = std::chrono::steady_clock;

// The thread the last words are about, and the case it works for.
struct EndingThread {
    std::string_view thread_name;
    std::uint64_t thread_id = 0;
    std::string_view case_name;
    CaptureSink* sink = nullptr;
};

EndingThread this_thread_now() noexcept {
    return EndingThread{current_thread_name(), platform::current_thread_id(), current_case_name(), attached_sink()};
}

// Writes one stream. A crashing process writes the bytes as they are; an
// exit goes through the usual writer, which a console needs.
class Writer {
public:
    explicit Writer(bool crashing) : crashing_(crashing) {}
    void out(std::string_view bytes) const noexcept { write(platform::StdStream::Output, bytes); }
    void err(std::string_view bytes) const noexcept { write(platform::StdStream::Error, bytes); }

private:
    void write(platform::StdStream stream, std::string_view bytes) const noexcept {
        if (crashing_) {
            platform::write_std_raw(stream, bytes);
            return;
        }
        try {
            (void)(stream == platform::StdStream::Output ? write_real_stdout(bytes) : write_real_stderr(bytes));
        } catch (...) {
            platform::write_std_raw(stream, bytes);  // no memory for the console's conversion
        }
    }
    bool crashing_;
};

// What the last words say of the running cases: their outputs, and their
// names for the report (the ending thread's case first).
struct Outputs {
    const Writer* writer;
    const EndingThread* ending;
    Clock::time_point deadline;
    FixedText<1024> names;
    bool any = false;

    void add(std::string_view name, CaptureSink* sink) noexcept {
        if (!name.empty()) {
            names << (any ? ", " : "") << name;
            any = true;
        }
        if (sink == nullptr) return;
        (void)sink->try_read(deadline, [&](std::string_view bytes) {
            if (bytes.empty()) return;
            FixedText<256> header;
            header << "---- " << (name.empty() ? std::string_view("<unknown test>") : name) << " stdout ----\n";
            writer->out(header.view());
            writer->out(bytes);
            writer->out("\n");
        });
    }
};

void add_other_case(std::string_view name, CaptureSink* sink, void* context) {
    auto& outputs = *static_cast<Outputs*>(context);
    if (name == outputs.ending->case_name) return;  // written first
    outputs.add(name, sink);
}

// The streams taken, what threads hold back written out, each running
// case's output (the ending thread's case first), then the report: the
// thread, what report() says of it, and the names of the running cases.
template <class Report>
void write_last_words(const EndingThread& ending, bool crashing, Report report) noexcept {
    const Clock::time_point deadline = Clock::now() + kLockBudget;
    const Writer writer(crashing);
    freeze_running_cases();
    seize_real_streams(deadline);
    flush_every_thread_stdout(deadline, crashing);
    Outputs outputs{&writer, &ending, deadline, {}};
    if (!ending.case_name.empty() || ending.sink != nullptr) outputs.add(ending.case_name, ending.sink);
    visit_running_cases(add_other_case, &outputs);

    FixedText<2048> text;
    text << "\nthread '" << ending.thread_name << "' (";
    text.decimal(ending.thread_id) << ") ";
    report(text);
    text << "; tests running: " << (outputs.any ? outputs.names.view() : std::string_view("none")) << "\n";
    writer.err(text.view());
}

void on_exit_call(const platform::ExitCall& call) {
    if (!g_run_under_way.load()) return;
    switch (claim_last_words()) {
        case LastWords::ClaimedByAnother: wait_for_the_end(); break;
        case LastWords::ClaimedByThisThread: break;  // an exit from the last words themselves
        case LastWords::Claimed: {
            const EndingThread ending = this_thread_now();
            write_last_words(ending, false, [&](FixedText<2048>& text) {
                text << "called " << call.function;
                if (call.status) {
                    text << '(';
                    text.decimal(static_cast<std::int64_t>(*call.status)) << ')';
                }
                text << "\n";
                if (ending.case_name.empty()) {
                    text << "the process was ended, which fails the run";
                } else {
                    text << "test " << ending.case_name << " ended the process, which fails the run";
                }
            });
            break;
        }
    }
    platform::exit_process(101);
}

// Noted on the failing thread by the first hook, for the second.
struct CrashNote {
    bool write = false;
    EndingThread thread;
};
CrashNote g_crash_note;

void note_crashed_thread() noexcept {
    // Outside a run the crash is the program's own business; another
    // thread's last words end the process; this thread's own were written
    // already (a failure that cannot propagate ends in abort()).
    if (!g_run_under_way.load()) return;
    const LastWords claim = claim_last_words();
    g_crash_note.write = claim == LastWords::Claimed;
    g_crash_note.thread = this_thread_now();
    if (claim == LastWords::ClaimedByAnother) wait_for_the_end();
}

void report_crash(const platform::Crash& crash) noexcept {
    if (!g_crash_note.write) return;
    const EndingThread& ending = g_crash_note.thread;
    write_last_words(ending, true, [&](FixedText<2048>& text) {
        text << "crashed: ";
        if (crash.kind == platform::Crash::Kind::Signal) {
            text << "signal ";
            text.decimal(static_cast<std::uint64_t>(crash.code));
        } else {
            text << "exception ";
            text.hex(crash.code);
        }
        if (*crash.name != '\0') text << " (" << crash.name << ")";
        text << "\n";
        if (ending.case_name.empty()) {
            text << "the run crashed";
        } else {
            text << "test " << ending.case_name << " crashed";
        }
    });
}

}  // namespace

void watch_process_end() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::handle_crashes(platform::CrashHooks{note_crashed_thread, report_crash});
        platform::watch_exit_calls(on_exit_call);
    });
    g_run_under_way.store(true);
}

void allow_exit_calls() { g_run_under_way.store(false); }

LastWords claim_last_words() noexcept {
    const std::uint64_t me = platform::current_thread_id();
    std::uint64_t expected = 0;
    if (g_last_words_thread.compare_exchange_strong(expected, me)) return LastWords::Claimed;
    return expected == me ? LastWords::ClaimedByThisThread : LastWords::ClaimedByAnother;
}

void wait_for_the_end() noexcept {
    const Clock::time_point give_up = Clock::now() + kEndWait;
    while (Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void end_process(int status) {
    flush_every_thread_stdout(Clock::now() + std::chrono::milliseconds(100), false);
    platform::exit_process(status);
}

}  // namespace runner
