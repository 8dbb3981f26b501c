// The two things a valid command line can ask for: a listing or a run.
#pragma once

#include "platform/result.hpp"
#include "runner/cli/options.hpp"
#include "runner/console/report_stream.hpp"
#include "runner/entry.hpp"
#include "runner/environment.hpp"
#include "runner/run/test_main.hpp"

namespace runner {

// Lists the selected entries. Fails only with an I/O error.
IoStatus list_cases(const RunOptions& options, Registry registry, ReportStream& out);

// Runs the selected cases: true when none failed. Fails with an I/O error;
// a fatal runner error ends the process.
platform::Result<bool> run_selected(const RunOptions& options, Registry registry, ReportStream& out,
                                    const Environment& env, const RunnerSettings& settings);

}  // namespace runner
