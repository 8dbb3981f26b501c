#include "runner/run/run_case.hpp"

#include <chrono>
#include <exception>

#include "runner/bencher.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/thread_output.hpp"
#include "runner/registry/running_cases.hpp"
#include "runner/run/outcome_rules.hpp"

namespace runner {

namespace {

BodyEnd failed_with(const BodyResult& returned) { return BodyFailed{*returned, "std::string"}; }

// The boundary around a body: nothing that leaves it goes further.
BodyEnd call_body(const TestEntry& entry, bool measure_benchmarks) {
    try {
        if (const TestFn* test = std::get_if<TestFn>(&entry.body)) {
            BodyResult returned = (*test)();
            if (returned) return failed_with(returned);
            return BodyPassed{};
        }
        Bencher bencher(measure_benchmarks ? Bencher::Mode::Measure : Bencher::Mode::Once);
        BodyResult returned = std::get<BenchFn>(entry.body)(bencher);
        if (returned) return failed_with(returned);
        if (measure_benchmarks) return BodyPassed{bencher.result().value_or(BenchmarkResult{})};
        return BodyPassed{};
    } catch (const CaseFailure& failure) {
        return BodyFailed{failure.message(), "runner::CaseFailure"};
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        report_foreign_failure(failure);
        return BodyFailed{std::nullopt, describe_failure(failure).type_name};
    }
}

}  // namespace

CompletedCase run_case(std::size_t number, const TestEntry& entry, const CaseSettings& settings) {
    SinkRef sink;
    if (settings.capture) {
        sink = SinkRef::make();
        attach_sink(sink);
    }
    set_current_case_name(entry.name);
    BodyEnd end;
    std::optional<std::chrono::nanoseconds> elapsed;
    {
        // Named in the last words of a process that ends while it runs.
        const RunningCase running(number, entry.name, sink);
        std::optional<std::chrono::steady_clock::time_point> start;
        if (settings.timing) start = std::chrono::steady_clock::now();
        end = call_body(entry, settings.measure_benchmarks);
        if (start) {
            elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - *start);
        }
        // What the body printed without a sink comes before its result.
        flush_thread_stdout();
    }
    set_current_case_name({});
    if (sink) detach_sink();
    CaseOutcome outcome = apply_time_check(settle_outcome(entry, end), entry, settings.timing, elapsed);
    // Taken, not copied; the output of a pass that no report shows is not
    // even taken, and goes with the sink.
    std::string captured;
    if (sink && (settings.keep_passing_output || !std::holds_alternative<Passed>(outcome))) captured = sink->take();
    return CompletedCase{number, entry, std::move(outcome), elapsed, std::move(captured)};
}

}  // namespace runner
