// FIRST CUT, replaced once the command line and the reports are in: runs every
// case with default options and a plain report.
#include "runner/run/test_main.hpp"

#include "platform/process.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/threads.hpp"
#include "runner/run/run_loop.hpp"

namespace runner {

namespace {

class PlainReport final : public ReportFormatter {
public:
    IoStatus list_start() override { return {}; }
    IoStatus list_entry(const TestEntry&, std::string_view) override { return {}; }
    IoStatus list_finish(const ListTally&) override { return {}; }
    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t>) override {
        return out_.write("\nrunning " + std::to_string(count) + " tests\n");
    }
    IoStatus case_start(const TestEntry&) override { return {}; }
    IoStatus case_long_running(const TestEntry&) override { return {}; }
    IoStatus case_result(const CompletedCase& c, const RunTally&) override {
        std::string text = "test " + std::string(c.entry.name) + " ... " + (is_failure(c.outcome) ? "FAILED" : "ok") + "\n";
        if (is_failure(c.outcome)) text += c.captured;
        return out_.write(text);
    }
    platform::Result<bool> run_finish(const RunTally& t) override {
        (void)out_.write("\ntest result: " + std::string(t.failed ? "FAILED" : "ok") + "\n");
        return t.failed == 0;
    }

private:
    StdoutStream out_;
};

}  // namespace

void test_main(Registry registry, const RunnerSettings& settings) {
    platform::ignore_broken_pipe_signal();
    set_current_thread_name("main");
    route_standard_streams();
    inherit_capture_in_new_threads();
    std::vector<TestEntry> order;
    for (const TestEntry* entry : registry) order.push_back(*entry);
    PlainReport report;
    RunTally tally;
    (void)report.run_start(order.size(), std::nullopt);
    LoopSettings loop;
    loop.thread_count = 3;
    loop.long_running_limit = settings.long_running_limit;
    (void)run_cases(order, loop, report, tally);
    platform::Result<bool> ok = report.run_finish(tally);
    if (!ok || !*ok) platform::exit_process(101);
}

}  // namespace runner

// FIRST CUT: the log file arrives with the console reports.
namespace runner {
IoStatus LogFile::write_result(const CompletedCase&) { return {}; }
}  // namespace runner
