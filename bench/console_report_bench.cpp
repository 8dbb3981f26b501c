// Cost of the console reports per case result, written to a stream that
// keeps nothing: formatting, colour pieces and the terse progress rule.
#include <chrono>
#include <cstdio>
#include <string>

#include "runner/console/pretty_report.hpp"
#include "runner/console/terse_report.hpp"

namespace {

// Keeps only a running byte count, printed beside each timing, so the reports format every result
// in full without any real I/O.
class NullStream final : public runner::ReportStream {
public:
    runner::IoStatus write(std::string_view bytes) override {
        bytes_ += bytes.size();
        return {};
    }
    runner::IoStatus flush() override { return {}; }
    std::size_t bytes_ = 0;
};

// Sends one passed case through a single report 200,000 times. Only the case_result loop is timed,
// not run_start. If run_start or any case_result returns false, the label is never printed.
template <class Report>
void measure(const char* label, runner::ConsoleSettings settings) {
    constexpr int kResults = 200'000;
    NullStream out;
    Report report(runner::Terminal(out, runner::ansi_colors()), settings);
    runner::TestEntry entry;
    entry.name = "positional_mangled_body_rejected";
    entry.test_kind = runner::TestKind::Integration;
    runner::CompletedCase done{0, entry, runner::Passed{}, std::chrono::milliseconds(512), ""};
    runner::RunTally tally;
    if (!report.run_start(kResults, std::nullopt)) return;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kResults; ++i) {
        if (!report.case_result(done, tally)) return;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // For example, 40 ms spent on 200,000 results gives 200.0 ns/result.
    const double per_result = std::chrono::duration<double, std::nano>(elapsed).count() / kResults;
    std::printf("%-34s %8.1f ns/result, %zu bytes\n", label, per_result, out.bytes_);
}

}  // namespace

int main() {
    runner::ConsoleSettings plain;
    plain.multi_thread = true;
    runner::ConsoleSettings colored = plain;
    colored.use_color = true;
    runner::ConsoleSettings timed = colored;
    // Builds on the colour settings, so the "colour and times" row differs from a coloured run
    // only by the timing options.
    timed.time_options = runner::TimingOptions{};
    measure<runner::PrettyReport>("pretty, plain", plain);
    measure<runner::PrettyReport>("pretty, colour and times", timed);
    measure<runner::TerseReport>("terse, plain", plain);
    measure<runner::TerseReport>("terse, colour", colored);
}
