// How fast run_command collects a child's output, against the raw pipe.
// A child (this program again, with --write N) writes N bytes to standard
// output, BYTES of them (default 1 GiB):
//   raw:          the parent reads the pipe into one reused buffer and drops
//                 the bytes: what the pipe itself gives on this machine;
//   run_command:  the parent collects them as a case does.
// ROUNDS rounds (default 5) interleave the two; medians in MiB/s.
//   pipe_drain_bench [BYTES [ROUNDS]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/process.hpp"
#include "tests/support/command.hpp"

namespace {

constexpr std::size_t kChunk = 1024 * 1024;

int write_bytes(std::size_t total) {
    std::string chunk(kChunk, 'x');
    for (std::size_t written = 0; written < total; written += chunk.size()) {
        std::size_t n = std::min(chunk.size(), total - written);
        if (!platform::write_std(platform::StdStream::Output, std::string_view(chunk).substr(0, n))) return 1;
    }
    return 0;
}

platform::ChildSpec writer_child(const std::filesystem::path& self, std::size_t bytes) {
    return platform::ChildSpec{self, {"--write", std::to_string(bytes)}, {}, {}};
}

// Seconds to drain the child's output into one reused buffer; 0 on a fault.
double raw_seconds(const std::filesystem::path& self, std::size_t bytes) {
    auto start = platform::MonotonicClock::now();
    platform::Result<platform::Child> child = platform::spawn_child(writer_child(self, bytes));
    if (!child) return 0;
    child->stdin_pipe().close();
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    std::size_t total = 0;
    for (;;) {
        platform::Result<std::size_t> n = child->stdout_pipe().read(buffer.get(), kChunk);
        if (!n || *n == 0) break;
        total += *n;
    }
    platform::Result<std::uint32_t> code = child->wait();
    if (!code || *code != 0 || total != bytes) return 0;
    return std::chrono::duration<double>(platform::MonotonicClock::now() - start).count();
}

// Seconds for run_command to collect the child's output; 0 on a fault.
double run_command_seconds(const std::filesystem::path& self, std::size_t bytes) {
    auto start = platform::MonotonicClock::now();
    platform::ChildSpec spec = writer_child(self, bytes);
    platform::Result<intake::CommandResult> result = intake::run_command(intake::CommandSpec(spec.program, spec.args));
    double seconds = std::chrono::duration<double>(platform::MonotonicClock::now() - start).count();
    if (!result || result->exit_code != 0 || result->stdout_bytes.size() != bytes) return 0;
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main() {
    std::vector<std::string> args = platform::process_arguments();
    if (args.size() == 3 && args[1] == "--write") return write_bytes(std::strtoull(args[2].c_str(), nullptr, 10));
    platform::ignore_broken_pipe_signal();

    std::size_t bytes = args.size() > 1 ? std::strtoull(args[1].c_str(), nullptr, 10) : std::size_t{1} << 30;
    int rounds = args.size() > 2 ? std::atoi(args[2].c_str()) : 5;
    platform::Result<std::filesystem::path> self = platform::current_executable_path();
    if (!self || bytes == 0 || rounds < 1) {
        std::fprintf(stderr, "usage: pipe_drain_bench [BYTES [ROUNDS]]\n");
        return 2;
    }
    std::vector<double> raw;
    std::vector<double> collected;
    for (int round = 0; round < rounds; ++round) {
        raw.push_back(raw_seconds(*self, bytes));
        collected.push_back(run_command_seconds(*self, bytes));
        if (raw.back() == 0 || collected.back() == 0) {
            std::fprintf(stderr, "round %d: the child's output did not arrive whole\n", round);
            return 1;
        }
    }
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    const double raw_rate = mib / median(raw);
    const double collected_rate = mib / median(collected);
    std::printf("%.0f MiB, %d rounds, medians\n", mib, rounds);
    std::printf("raw pipe     %8.0f MiB/s\n", raw_rate);
    std::printf("run_command  %8.0f MiB/s\n", collected_rate);
    std::printf("ratio        %8.2f\n", collected_rate / raw_rate);
    return 0;
}
