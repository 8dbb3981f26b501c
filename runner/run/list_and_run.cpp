/*
 * Carries out the two top-level actions: listing the selected entries, or running them. Both write
 * through a formatter and, when asked, a log file. A run settles the thread count, console
 * settings and formatter, then opens the log. It then selects, announces and orders the cases
 * before capture inheritance and the process-end watch go in. Last, it hands the ordered cases to
 * run_cases and finishes with the elapsed time. The first I/O failure from the formatter or the
 * log stops the action, and its error is returned.
 */
#include "runner/run/list_and_run.hpp"

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/process_end.hpp"
#include "runner/capture/threads.hpp"
#include "runner/console/report_text.hpp"
#include "runner/console/terminal.hpp"
#include "runner/run/formatter_choice.hpp"
#include "runner/run/run_loop.hpp"
#include "runner/selection/case_order.hpp"
#include "runner/selection/select_cases.hpp"
#include "runner/selection/shuffle_seed.hpp"
#include "runner/selection/thread_count.hpp"

namespace runner {

namespace {

// Unwraps an OrFatal. A FatalError ends the process through fatal_runner_error, reporting the
// caller's source location by default; otherwise the held T is moved out.
template <class T>
T or_fatal(OrFatal<T> value, std::source_location where = std::source_location::current()) {
    if (auto* fatal = std::get_if<FatalError>(&value)) fatal_runner_error(fatal->message, where);
    return std::get<T>(std::move(value));
}

// With no log option this succeeds with an empty optional. A failure to create the file is passed
// up as the error, before anything is listed or run.
platform::Result<std::optional<LogFile>> open_log(const RunOptions& options) {
    if (!options.log_file) return std::optional<LogFile>();
    platform::Result<LogFile> log = LogFile::create(*options.log_file);
    if (!log) return std::move(log).error();
    return std::optional<LogFile>(std::move(log).value());
}

}  // namespace

IoStatus list_cases(const RunOptions& options, Registry registry, ReportStream& out) {
    std::unique_ptr<ReportFormatter> formatter = make_list_formatter(options.format, out);
    ListTally tally;
    platform::Result<std::optional<LogFile>> log = open_log(options);
    if (!log) return std::move(log).error();
    tally.log_file = std::move(log).value();

    // Each formatter or log step returns an IoStatus. The first one that fails is returned as it
    // is, so list_finish runs only when every entry was listed and logged.
    if (IoStatus started = formatter->list_start(); !started) return started;
    for (const TestEntry& entry : select_cases(options, registry)) {
        tally.record(entry);
        if (IoStatus listed = formatter->list_entry(entry, entry.kind_word()); !listed) return listed;
        if (tally.log_file) {
            if (IoStatus logged = tally.log_file->write_listed(entry); !logged) return logged;
        }
    }
    return formatter->list_finish(tally);
}

platform::Result<bool> run_selected(const RunOptions& options, Registry registry, ReportStream& out,
                                    const Environment& env, const RunnerSettings& settings) {
    // The thread count comes first: a malformed variable stops the run
    // before anything is written.
    std::size_t threads = or_fatal(thread_count(options, env, platform::available_parallelism()));

    ConsoleSettings console;
    console.use_color = should_use_color(options.color, options.no_capture, platform::stdout_is_terminal());
    // The name width is computed only when benchmarks are run; otherwise it is 0.
    console.name_width = options.run_benchmarks ? benchmark_name_width(registry) : 0;
    console.multi_thread = threads > 1;
    console.time_options = options.time_options;
    std::unique_ptr<ReportFormatter> formatter = make_run_formatter(options.format, out, console, env);

    RunTally tally;
    tally.show_output = options.show_output;
    // Only the console formats keep case outputs in the tally; json and junit do not.
    tally.keep_outputs = options.format == ReportFormat::Pretty || options.format == ReportFormat::Terse;
    platform::Result<std::optional<LogFile>> log = open_log(options);
    if (!log) return std::move(log).error();
    tally.log_file = std::move(log).value();
    auto started = platform::MonotonicClock::now();

    std::vector<TestEntry> selected = select_cases(options, registry);
    // Counts the entries that selection dropped: a registry of 10 with 7 selected gives 3.
    tally.filtered_out = registry.size() - selected.size();
    // The wall clock is passed as a function. A FatalError from shuffle_seed ends the process
    // before the run is announced.
    std::optional<std::uint64_t> seed = or_fatal(shuffle_seed(options, [] { return platform::WallClock::now(); }));
    tally.total = selected.size();
    if (IoStatus announced = formatter->run_start(tally.total, seed); !announced) return announced.error();
    // Ordering comes after run_start, which already received the seed, and it takes the selection
    // by move.
    std::vector<TestEntry> order = order_for_run(std::move(selected), options.run_benchmarks, seed);

    // Capture inheritance is set up before any case starts, so threads that cases start share
    // their sink.
    if (!options.no_capture) inherit_capture_in_new_threads();
    // From here on a case that ends the process, or crashes, is named.
    watch_process_end();
    LoopSettings loop;
    loop.thread_count = threads;
    loop.fail_fast = options.fail_fast;
    loop.run_tests = options.run_tests;
    loop.case_settings =
        CaseSettings{!options.no_capture, options.time_options, options.run_benchmarks, options.show_output};
    loop.long_running_limit = settings.long_running_limit;
    if (IoStatus ran = run_cases(order, loop, *formatter, tally); !ran) return ran.error();

    // Elapsed time covers everything from opening the log to the end of the loop, in nanoseconds.
    tally.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(platform::MonotonicClock::now() - started);
    return formatter->run_finish(tally);
}

}  // namespace runner
