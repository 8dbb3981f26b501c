#include "runner/run/run_loop.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runner/capture/failure.hpp"
#include "runner/capture/threads.hpp"
#include "runner/registry/running_cases.hpp"
#include "runner/run/completion_queue.hpp"

namespace runner {

namespace {

using Clock = CompletionQueue::Clock;
using QueueRef = std::shared_ptr<CompletionQueue>;

// Starts one case. Its CompletedCase arrives on the queue; the handle is
// there only when the case has a thread of its own.
std::optional<JoinHandle> start_case(std::size_t number, const TestEntry& entry, const LoopSettings& settings,
                                     const QueueRef& queue) {
    // Without --test, --bench runs only the benchmarks it measures.
    bool measured = entry.is_benchmark() && settings.case_settings.measure_benchmarks;
    if (entry.ignore || (!settings.run_tests && !measured)) {
        queue->send(CompletedCase{number, entry, Ignored{}, std::nullopt, {}});
        return std::nullopt;
    }
    CaseSettings case_settings = settings.case_settings;
    platform::Result<JoinHandle> thread =
        start_thread(std::string(entry.name), [number, entry, case_settings, queue] {
            // The loop waits to hear of every case it started. A result that
            // cannot be made (no memory left) comes as a plain failure, which
            // takes no allocation; the thread's end reports why.
            CompletedCase completed{number, entry, Failed{}, std::nullopt, {}};
            try {
                completed = run_case(number, entry, case_settings);
            } catch (...) {
                queue->send(std::move(completed));
                throw;
            }
            queue->send(std::move(completed));
        });
    if (thread) return std::move(thread).value();
    if (platform::is_resource_exhausted(thread.error().code)) {
        // No thread to be had: the case runs here, on the runner's own thread.
        queue->send(run_case(number, entry, case_settings));
        return std::nullopt;
    }
    fatal_runner_error("failed to spawn thread to run test: " + thread.error().describe());
}

// Waits for the case's thread to end: true when it ended normally (or the
// case had no thread of its own).
bool join_case(std::optional<JoinHandle>& thread) { return !thread || thread->join(); }

// A pass sent by a thread that then ended abnormally does not count as a pass.
void settle_join(bool ended_normally, CompletedCase& completed) {
    if (!ended_normally && std::holds_alternative<Passed>(completed.outcome)) {
        completed.outcome = FailedWithMessage{"panicked after reporting success"};
    }
}

IoStatus report_result(CompletedCase completed, ReportFormatter& formatter, RunTally& tally) {
    if (tally.log_file) {
        if (IoStatus logged = tally.log_file->write_result(completed); !logged) return logged;
    }
    if (IoStatus shown = formatter.case_result(completed, tally); !shown) return shown;
    tally.record(std::move(completed));
    return {};
}

IoStatus run_one_at_a_time(const std::vector<TestEntry>& order, const LoopSettings& settings,
                           ReportFormatter& formatter, RunTally& tally, const QueueRef& queue) {
    for (std::size_t number = 0; number < order.size(); ++number) {
        if (IoStatus started = formatter.case_start(order[number]); !started) return started;
        std::optional<JoinHandle> thread = start_case(number, order[number], settings, queue);
        // A case's thread ends right after sending its result, so with one
        // case at a time the join can come first: the result is then already
        // on the queue, and the main thread wakes once per case, not twice.
        bool ended_normally = join_case(thread);
        CompletedCase completed = queue->receive();
        settle_join(ended_normally, completed);
        bool failed = is_failure(completed.outcome);
        if (IoStatus reported = report_result(std::move(completed), formatter, tally); !reported) return reported;
        if (settings.fail_fast && failed) return {};
    }
    return {};
}

struct Deadline {
    std::size_t number;
    const TestEntry* entry;
    Clock::time_point at;
};

IoStatus run_in_parallel(const std::vector<TestEntry>& order, const LoopSettings& settings,
                         ReportFormatter& formatter, RunTally& tally, const QueueRef& queue) {
    std::map<std::size_t, std::optional<JoinHandle>> running;
    // All cases share one limit and enter in start order, so the front always
    // holds the earliest deadline.
    std::deque<Deadline> deadlines;
    std::size_t next = 0;
    while (next < order.size() || !running.empty()) {
        while (running.size() < settings.thread_count && next < order.size()) {
            const TestEntry& entry = order[next];
            Clock::time_point deadline = Clock::now() + settings.long_running_limit;
            if (IoStatus started = formatter.case_start(entry); !started) return started;
            running.emplace(next, start_case(next, entry, settings, queue));
            deadlines.push_back(Deadline{next, &entry, deadline});
            ++next;
        }

        std::optional<CompletedCase> completed;
        while (!completed) {
            if (deadlines.empty()) {
                completed = queue->receive();
            } else {
                completed = queue->receive_until(deadlines.front().at);
            }
            Clock::time_point now = Clock::now();
            while (!deadlines.empty() && deadlines.front().at <= now) {
                Deadline passed = deadlines.front();
                deadlines.pop_front();
                if (running.count(passed.number) != 0) {
                    if (IoStatus noted = formatter.case_long_running(*passed.entry); !noted) return noted;
                }
            }
        }

        auto found = running.find(completed->number);
        std::optional<JoinHandle> thread = std::move(found->second);
        running.erase(found);
        settle_join(join_case(thread), *completed);
        bool failed = is_failure(completed->outcome);
        if (IoStatus reported = report_result(std::move(*completed), formatter, tally); !reported) return reported;
        // Cases still running are abandoned: their threads are detached and
        // their results never reported.
        if (settings.fail_fast && failed) return {};
    }
    return {};
}

}  // namespace

IoStatus run_cases(const std::vector<TestEntry>& order, const LoopSettings& settings, ReportFormatter& formatter,
                   RunTally& tally) {
    // Shared with every case thread, so that an abandoned case can still send.
    auto queue = std::make_shared<CompletionQueue>();
    queue->reserve(order.size());
    // One more than the threads: a case that gets no thread runs on this one.
    reserve_running_cases(std::min(settings.thread_count, order.size()) + 1);
    if (settings.thread_count <= 1) return run_one_at_a_time(order, settings, formatter, tally, queue);
    return run_in_parallel(order, settings, formatter, tally, queue);
}

}  // namespace runner
