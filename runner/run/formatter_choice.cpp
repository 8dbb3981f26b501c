/*
 * Builds the ReportFormatter that a run or a listing writes through, chosen by the requested
 * format. Json and junit become their machine reports writing straight to out. Pretty and terse
 * wrap out in a Terminal, which gets colour for a run only when the settings ask for it and never
 * gets colour for a listing.
 */
#include "runner/run/formatter_choice.hpp"

#include "runner/console/pretty_report.hpp"
#include "runner/console/terminal.hpp"
#include "runner/console/terse_report.hpp"
#include "runner/machine/json_report.hpp"
#include "runner/machine/junit_report.hpp"

namespace runner {

std::unique_ptr<ReportFormatter> make_run_formatter(ReportFormat format, ReportStream& out,
                                                    const ConsoleSettings& settings, const Environment& env) {
    switch (format) {
        case ReportFormat::Json: return std::make_unique<JsonReport>(out);
        case ReportFormat::Junit: return std::make_unique<JunitReport>(out);
        case ReportFormat::Pretty:
        case ReportFormat::Terse: break;
    }
    // The capability database and the console are consulted only when
    // colour is wanted.
    ColorWay colors;
    // Without colour, the default ColorWay is moved into the Terminal as it stands.
    if (settings.use_color) colors = choose_color_way(terminal_colors(env), *process_stdout_console());
    Terminal terminal(out, std::move(colors.sequences), std::move(colors.console));
    // Both console formats share one Terminal setup and differ only in the report class built on
    // it.
    if (format == ReportFormat::Terse) return std::make_unique<TerseReport>(std::move(terminal), settings);
    return std::make_unique<PrettyReport>(std::move(terminal), settings);
}

std::unique_ptr<ReportFormatter> make_list_formatter(ReportFormat format, ReportStream& out) {
    switch (format) {
        case ReportFormat::Json: return std::make_unique<JsonReport>(out);
        case ReportFormat::Terse: return std::make_unique<TerseReport>(Terminal(out, std::nullopt), ConsoleSettings{});
        case ReportFormat::Pretty:
        // Junit is not an early return here, so it falls through to the pretty listing below.
        case ReportFormat::Junit: break;
    }
    return std::make_unique<PrettyReport>(Terminal(out, std::nullopt), ConsoleSettings{});
}

}  // namespace runner
