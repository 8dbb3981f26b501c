// Running a child to its end: its input fed and closed, both outputs drained
// at once (a child that fills one pipe while the reader waits on the other
// would stall), then its exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "platform/process.hpp"

namespace selftest {

struct ChildRun {
    std::uint32_t code = 9999;
    std::string out;
    std::string err;
    // Whether both outputs were read to their end without an error.
    bool drained = true;
};

// Drains what of a started child's output still goes to pipes, then waits
// for it. Its input is the caller's to feed and close.
inline ChildRun finish_child(platform::Child& child) {
    ChildRun run;
    bool out_ok = true;
    std::thread out_reader([&] {
        if (child.stdout_pipe().is_open()) out_ok = child.stdout_pipe().read_to_end(run.out).ok();
    });
    const bool err_ok = !child.stderr_pipe().is_open() || child.stderr_pipe().read_to_end(run.err).ok();
    out_reader.join();
    run.drained = out_ok && err_ok;
    run.code = child.wait().value_or(9998);
    return run;
}

// Starts a child, feeds it `input` from a thread of its own, closes its
// input, and finishes it. A child that cannot start comes back with code
// 9999 and the reason in err.
inline ChildRun run_child(const platform::ChildSpec& spec, std::string_view input = {}) {
    platform::Result<platform::Child> child = platform::spawn_child(spec);
    if (!child) return ChildRun{9999, "", "could not run: " + child.error().describe(), false};
    std::thread writer([&] {
        if (!input.empty()) (void)child->stdin_pipe().write_all(input);
        child->stdin_pipe().close();
    });
    ChildRun run = finish_child(*child);
    writer.join();
    return run;
}

}  // namespace selftest
