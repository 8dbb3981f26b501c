// What every outcome of parse_command_line must look like, whatever the
// input: shared by the randomized test and the fuzz target.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/parse.hpp"

namespace runner::testing {

// True when text begins with any of the prefixes; an empty list gives false.
inline bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

// Searches every argument except the first, the program name, for text as a substring, since a
// value may sit inside "--skip=value" or a short cluster. With no arguments, or only the program
// name, nothing is found. An empty text is found in any argument after the program name.
inline bool appears_in(const std::vector<std::string>& args, const std::string& text) {
    return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(),
                       [&](const std::string& arg) { return arg.find(text) != std::string::npos; });
}

// A description of what is wrong with the outcome, or nothing.
inline std::optional<std::string> outcome_problem(const std::vector<std::string>& args, const ParseOutcome& outcome) {
    if (const auto* usage = std::get_if<ParseUsageError>(&outcome)) {
        if (usage->message.empty()) return "empty usage message";
        // Names and values are quoted as written, so only an argument can
        // bring a line break into a message.
        if (usage->message.find('\n') != std::string::npos && !appears_in(args, "\n")) {
            return "usage message spans lines";
        }
        // The known opening words of every usage message the parser produces. A new kind of
        // message must be added here, or the randomized test fails on it.
        if (!starts_with_any(usage->message,
                             {"Unrecognized option", "Argument to option '", "Option '", "the option `Z`", "The \"",
                              "argument for --", "the options --include-ignored"})) {
            return "unknown usage message: " + usage->message;
        }
        return std::nullopt;
    }
    if (const auto* fatal = std::get_if<ParseFatal>(&outcome)) {
        // The accepted fatal messages cover a bad shuffle seed variable, a malformed duration
        // variable, and warn above critical.
        if (!starts_with_any(fatal->message, {"TESTRUN_SHUFFLE_SEED is `", "Duration ", "Test execution warn time"})) {
            return "unknown fatal message: " + fatal->message;
        }
        return std::nullopt;
    }
    if (const auto* help = std::get_if<ParseHelpShown>(&outcome)) {
        // With an empty argument vector, the usage line is expected to show "..." in place of the
        // program name.
        std::string usage_line = "Usage: " + (args.empty() ? std::string("...") : args.front());
        if (!help->help_text.starts_with(usage_line)) return "help does not start with the usage line";
        if (!help->help_text.ends_with("runs it.\n")) return "help does not end with the attribute list";
        return std::nullopt;
    }
    const RunOptions& options = std::get<ParseRun>(outcome).options;
    // test_threads is optional, so an unset value compares unequal to zero and passes; only an
    // explicit zero fails.
    if (options.test_threads == 0u) return "zero test threads accepted";
    // Each filter or skip value uses at least one argument after the program name. For example,
    // {prog, "--skip", "x", "y"} has size 4 and gives one skip and one filter: 1 + 1 + 1 = 3 ≤ 4.
    // An empty vector is given one extra, so exactly zero values pass.
    if (options.filters.size() + options.skip.size() + 1 > args.size() + (args.empty() ? 1 : 0)) {
        return "more filters than arguments";
    }
    for (const std::string& text : options.filters) {
        if (!appears_in(args, text)) return "filter not among the arguments: " + text;
    }
    for (const std::string& text : options.skip) {
        if (!appears_in(args, text)) return "skip value not among the arguments: " + text;
    }
    // Each of these can only come from an option that needs -Z unstable-options, so that text must
    // appear in some argument. The check looks for the text anywhere, not for a working gate.
    bool gated = options.format == ReportFormat::Json || options.format == ReportFormat::Junit ||
                 options.fail_fast || options.time_options || options.exclude_should_panic;
    if (gated && !appears_in(args, "unstable-options")) return "unstable option accepted without -Z";
    if (options.time_options) {
        // For every kind, warn must stay at or below critical and must not be negative, including
        // the clamped values that huge inputs produce.
        for (TestKind kind : {TestKind::Unit, TestKind::Integration, TestKind::Doc}) {
            DurationLimits limits = options.time_options->limits_for(kind);
            if (limits.warn > limits.critical || limits.warn.count() < 0) return "bad time limits";
        }
    }
    return std::nullopt;
}

}  // namespace runner::testing
