// Where the time of one spawn case goes, phase by phase, on one thread:
//   home          make, lay out and remove an isolated home (no child)
//   spawn         start `nimbrel --help` and drain its pipes on this thread
//   helpers       start and join the three helper threads of run_command
//   run_command   `nimbrel --help` through run_command (spawn, pipes, helpers)
//   new-alarm     `nimbrel new-alarm` through run_command in a ready home
//   whole case    the spawn benchmark's case, as both suites run it
// Each round runs every phase once, in turn; the table shows medians over
// ROUNDS rounds (default 200).
//   spawn_phases [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/spawn_case.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "runner/capture/threads.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "spawn_phases: %s failed\n", what);
    std::exit(1);
}

void home_phase() {
    platform::Result<intake::TempDirHandle> home = intake::make_temp_dir();
    check(static_cast<bool>(home), "make_temp_dir");
    (void)bench::nimbrel_command(home->path());
}

void spawn_phase(const intake::CommandSpec& help) {
    platform::Result<platform::Child> child = platform::spawn_child({help.program, help.args, help.env, {}});
    check(static_cast<bool>(child), "spawn");
    child->stdin_pipe().close();
    // The help text fits in the pipe, so reading one stream after the other cannot stall.
    std::string out;
    std::string err;
    check(static_cast<bool>(child->stdout_pipe().read_to_end(out)), "read");
    check(static_cast<bool>(child->stderr_pipe().read_to_end(err)), "read");
    check(child->wait().value_or(1) == 0, "nimbrel --help");
}

void helpers_phase() {
    std::vector<runner::JoinHandle> helpers;
    for (int i = 0; i < 3; ++i) {
        platform::Result<runner::JoinHandle> helper = runner::start_thread("", [] {});
        check(static_cast<bool>(helper), "start_thread");
        helpers.push_back(std::move(helper).value());
    }
    for (runner::JoinHandle& helper : helpers) helper.join();
}

void run_phase(const intake::CommandSpec& command) {
    platform::Result<intake::CommandResult> result = intake::run_command(command);
    check(result && result->exit_code == 0, "run_command");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    platform::ignore_broken_pipe_signal();
    std::vector<std::string> args = platform::process_arguments();
    int rounds = args.size() > 1 ? std::atoi(args[1].c_str()) : 200;
    check(rounds > 0, "ROUNDS");

    platform::Result<intake::TempDirHandle> home = intake::make_temp_dir();
    check(static_cast<bool>(home), "make_temp_dir");
    intake::CommandSpec help = bench::nimbrel_command(home->path());
    intake::CommandSpec alarm = help;
    help.add_args({"--help"});
    alarm.add_args({"new-alarm", "test-id", "+1h"}).set_stdin("stdin reminder body");

    struct Phase {
        const char* name;
        std::function<void()> run;
        std::vector<double> micros;
    };
    std::vector<Phase> phases{
        {"home", home_phase, {}},
        {"spawn", [&] { spawn_phase(help); }, {}},
        {"helpers", helpers_phase, {}},
        {"run_command", [&] { run_phase(help); }, {}},
        {"new-alarm", [&] { run_phase(alarm); }, {}},
        {"whole case", [] { check(!bench::spawn_case_failure(), "spawn case"); }, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (Phase& phase : phases) {
            auto start = platform::MonotonicClock::now();
            phase.run();
            phase.micros.push_back(std::chrono::duration<double, std::micro>(platform::MonotonicClock::now() - start).count());
        }
    }
    std::printf("%d rounds, median microseconds per phase\n", rounds);
    for (const Phase& phase : phases) std::printf("%-12s %10.0f\n", phase.name, median(phase.micros));
    return 0;
}
