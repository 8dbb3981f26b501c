// Which ReportFormatter a run or a listing uses, by --format.
#pragma once

#include <memory>

#include "runner/cli/options.hpp"
#include "runner/console/console_settings.hpp"
#include "runner/console/report_formatter.hpp"
#include "runner/environment.hpp"

namespace runner {

// pretty and terse: the console formats, in colour when settings say so;
// json and junit: the machine-readable formats. out must outlive the result.
std::unique_ptr<ReportFormatter> make_run_formatter(ReportFormat format, ReportStream& out,
                                                    const ConsoleSettings& settings, const Environment& env);

// A listing never uses colour; a junit listing is the pretty one.
std::unique_ptr<ReportFormatter> make_list_formatter(ReportFormat format, ReportStream& out);

}  // namespace runner
