// Throughput of the machine-readable report encoders over captured output of
// 1 KiB, 1 MiB and 64 MiB: JSON escaping, the JUnit CDATA form, a whole JSON
// result line and a whole JUnit document. Figures are MB/s (10^6 bytes) of
// captured output, best of several rounds. The two encoders write into a
// buffer kept from round to round, so their figures are the encoding alone;
// the line and the document allocate afresh each time, as a run does, and
// also pay for first touching that memory. Flat figures across sizes show
// the encoders are linear.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "runner/console/report_stream.hpp"
#include "runner/machine/json_escape.hpp"
#include "runner/machine/json_report.hpp"
#include "runner/machine/junit_report.hpp"
#include "runner/machine/xml_text.hpp"

namespace {

// Counts what it is given and keeps nothing.
class DiscardStream final : public runner::ReportStream {
public:
    runner::IoStatus write(std::string_view bytes) override {
        written += bytes.size();
        return {};
    }
    runner::IoStatus flush() override { return {}; }
    std::size_t written = 0;
};

// Text like a chatty case's output: log lines with quotes, a Windows path, a
// tab and some non-ASCII text, each ending in a line feed.
std::string typical_output(std::size_t size) {
    constexpr std::string_view kLines[] = {
        "running nimbrel new-alarm test-id +1h\n",
        "stderr: \"NEW-ALARM-SCHEDULED\" at C:\\Users\\dev\\AppData\\Local\\Temp\\.tmpAb12Cd\n",
        "\tbody: stdin reminder body (caf\xC3\xA9, \xE6\x97\xA5\xE6\x9C\xAC)\n",
        "exit status: 0; elapsed 0.012s <ok>\n",
    };
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i) text += kLines[i % 4];
    text.resize(size);
    return text;
}

// Every byte is something the encoders rewrite.
std::string dense_output(std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += "]]>\n<?\"\\\x01";
    text.resize(size);
    return text;
}

double best_mb_per_s(std::size_t bytes, int rounds, const std::function<std::size_t()>& work) {
    double best = 0;
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        sink += work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(bytes) / 1e6 / took.count());
    }
    if (sink == 0) std::puts("(no output)");
    return best;
}

runner::TestEntry bench_entry() {
    runner::TestEntry entry;
    entry.name = "positional_mangled_body_rejected";
    entry.source_path = "tests\\new_alarm_intake.cpp";
    entry.test_kind = runner::TestKind::Integration;
    return entry;
}

void measure(const char* kind, const std::string& output, int rounds) {
    const std::size_t n = output.size();
    const runner::TestEntry entry = bench_entry();

    std::string out;
    const double json_escape = best_mb_per_s(n, rounds, [&] {
        out.clear();
        runner::machine::append_json_escaped(out, output);
        return out.size();
    });
    const double cdata = best_mb_per_s(n, rounds, [&] {
        out.clear();
        runner::machine::append_cdata(out, output);
        return out.size();
    });
    const double json_line = best_mb_per_s(n, rounds, [&] {
        DiscardStream out;
        runner::JsonReport report(out);
        runner::RunTally tally;
        (void)report.case_result(runner::CompletedCase{0, entry, runner::Failed{}, std::nullopt, output}, tally);
        return out.written;
    });
    const double junit = best_mb_per_s(n, rounds, [&] {
        DiscardStream out;
        runner::JunitReport report(out);
        runner::RunTally tally;
        tally.total = 1;
        tally.failed = 1;
        (void)report.run_start(1, std::nullopt);
        (void)report.case_result(runner::CompletedCase{0, entry, runner::Failed{}, std::nullopt, output}, tally);
        (void)report.run_finish(tally);
        return out.written;
    });
    std::printf("%-8s %10zu B  json-escape %8.0f  cdata %8.0f  json-line %8.0f  junit-doc %8.0f MB/s\n", kind, n,
                json_escape, cdata, json_line, junit);
}

}  // namespace

int main() {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
    const struct {
        std::size_t size;
        int rounds;
    } sizes[] = {{kKiB, 20000}, {kMiB, 30}, {64 * kMiB, 4}};
    for (const auto& s : sizes) measure("typical", typical_output(s.size), s.rounds);
    for (const auto& s : sizes) measure("dense", dense_output(s.size), s.rounds);
    return 0;
}
