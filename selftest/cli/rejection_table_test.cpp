// Every way a command line is rejected, and which fault wins when several are
// present: reading errors in argument order, then duplicates, then the
// validation steps in their order.
#include <gtest/gtest.h>

#include "runner/env_names.hpp"
#include "selftest/cli/parse_helpers.hpp"

namespace runner {
namespace {

using testing::command;
using testing::describe;

// Whether the override variable is put into the row's environment.
enum class Gate { Absent, Allowed };

// One command line without its program name, the expected outcome in describe's form, and any
// extra variables.
struct Row {
    std::vector<std::string> args;
    std::string expected;
    Gate gate = Gate::Absent;  // Allowed: TESTRUN_ALLOW_UNSTABLE is set
    // Set after the override, in order, so any variable, the override included, can be given a
    // value.
    std::vector<std::pair<std::string, std::string>> vars = {};
};

// The gate opened on the command line; the rest of the arguments follow.
std::vector<std::string> gated(std::vector<std::string> rest) {
    // The gate in its two-argument form, placed before the rest.
    rest.insert(rest.begin(), {"-Z", "unstable-options"});
    return rest;
}

// Builds a fresh environment for each row. The override is set with an empty value, because its
// presence is what counts. EXPECT keeps going, so every failing row is reported, each with its
// arguments in brackets.
void check_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        MapEnvironment env;
        if (row.gate == Gate::Allowed) env.set(std::string(env_names::kAllowUnstable), "");
        for (const auto& [name, value] : row.vars) env.set(name, value);
        std::string shown;
        for (const std::string& arg : row.args) shown += "[" + arg + "] ";
        EXPECT_EQ(describe(parse_command_line(command(row.args), env)), row.expected) << "arguments: " << shown;
    }
}

// The shared ending of every gated-option message. Before it come the flag or format name and the
// word flag, option or format.
const std::string kNightly = " is only accepted on the nightly compiler with -Z unstable-options";

// Option names are shown without their dashes and are case-sensitive. "---" names the option "-"
// and "--=x" the empty name. Inside a short cluster '=' is just another letter, and a multibyte
// letter is reported whole. A value-taking option at the very end has no argument. A flag given
// any "=" part, even an empty one, is rejected.
TEST(CommandLineRejection, ReadingErrors) {
    // Traced: in [x, -qhx, --list=1], "x" is a filter and the cluster reads q and h, then stops at
    // x before --list=1 is looked at.
    check_rows({
        {{"--bogus"}, "usage: Unrecognized option: 'bogus'"},
        {{"--x"}, "usage: Unrecognized option: 'x'"},
        {{"-qx"}, "usage: Unrecognized option: 'x'"},
        {{"--=x"}, "usage: Unrecognized option: ''"},
        {{"---"}, "usage: Unrecognized option: '-'"},
        {{"-q="}, "usage: Unrecognized option: '='"},
        {{"-\xC3\xA9"}, "usage: Unrecognized option: '\xC3\xA9'"},  // a whole character, not a byte
        {{"--HELP"}, "usage: Unrecognized option: 'HELP'"},
        {{"--test-threads"}, "usage: Argument to option 'test-threads' missing"},
        {{"--skip"}, "usage: Argument to option 'skip' missing"},
        {{"-Z"}, "usage: Argument to option 'Z' missing"},
        {{"-qZ"}, "usage: Argument to option 'Z' missing"},
        {{"--Z"}, "usage: Argument to option 'Z' missing"},
        {{"--no-capture=1"}, "usage: Option 'no-capture' does not take an argument"},
        {{"--list="}, "usage: Option 'list' does not take an argument"},
        {{"--h=1"}, "usage: Option 'h' does not take an argument"},
        {{"--q="}, "usage: Option 'q' does not take an argument"},
        {{"--nocapture=0"}, "usage: Option 'nocapture' does not take an argument"},
        // The first fault in argument order ends reading.
        {{"--list=1", "--bogus"}, "usage: Option 'list' does not take an argument"},
        {{"--bogus", "--test-threads"}, "usage: Unrecognized option: 'bogus'"},
        {{"x", "-qhx", "--list=1"}, "usage: Unrecognized option: 'x'"},
        // Reading errors come before duplicates and before help.
        {{"-q", "--quiet", "--bogus"}, "usage: Unrecognized option: 'bogus'"},
        {{"--help", "--bogus"}, "usage: Unrecognized option: 'bogus'"},
        {{"-h", "--test-threads"}, "usage: Argument to option 'test-threads' missing"},
        // After "--" nothing is an option.
        {{"--", "--bogus", "-h"}, "run"},
    });
}

// A short and a long spelling count as one option, reported under the long name, and --h counts as
// -h. --skip may repeat, and --nocapture may pair with --no-capture, but each alone given twice is
// a duplicate.
TEST(CommandLineRejection, Duplicates) {
    // Duplicates are checked in the option table's order, not argument order: with both
    // --nocapture and --list doubled, list is reported.
    check_rows({
        {{"-q", "--quiet"}, "usage: Option 'quiet' given more than once"},
        {{"-qq"}, "usage: Option 'quiet' given more than once"},
        {{"-h", "--help"}, "usage: Option 'help' given more than once"},
        {{"--h", "-h"}, "usage: Option 'help' given more than once"},
        {{"-Z", "unstable-options", "-Z", "unstable-options"}, "usage: Option 'Z' given more than once"},
        {{"--test-threads=1", "--test-threads=1"}, "usage: Option 'test-threads' given more than once"},
        {{"--skip", "a", "--skip", "b", "--skip=a"}, "run"},
        {{"--nocapture", "--no-capture"}, "run"},
        // Table order, --nocapture last, whatever the argument order.
        {{"--nocapture", "--nocapture", "--list", "--list"}, "usage: Option 'list' given more than once"},
        {{"--quiet", "--quiet", "--ignored", "--ignored"}, "usage: Option 'ignored' given more than once"},
        {{"--nocapture", "--nocapture"}, "usage: Option 'nocapture' given more than once"},
        // Duplicates come before validation, help included.
        {{"--help", "--help"}, "usage: Option 'help' given more than once"},
        {{"--test-threads=0", "--list", "--list"}, "usage: Option 'list' given more than once"},
    });
}

// Once reading and the duplicate check pass, help is shown whatever validation would reject: a
// zero thread count, a bad color, a wrong -Z value, an ungated shuffle or mutually exclusive
// flags.
TEST(CommandLineRejection, HelpWinsOverEveryValidationFault) {
    check_rows({
        {{"--help", "--test-threads=0"}, "help"},
        {{"--h"}, "help"},
        {{"-qh"}, "help"},
        {{"--shuffle", "-h", "--color=x", "-Z", "nope"}, "help"},
        {{"--include-ignored", "--ignored", "-h"}, "help"},
    });
}

TEST(CommandLineRejection, UnstableGate) {
    // The message given whenever -Z appears and the environment holds no override.
    const std::string no_override = "usage: the option `Z` is only accepted on the nightly compiler";
    // With the override, the value must be exactly "unstable-options", case included, and -Z works
    // attached, as --Z=, or at the end of a cluster. Gated flags are checked in a fixed order:
    // force-run-in-process, exclude-should-panic, fail-fast, report-time, ensure-time, shuffle,
    // shuffle-seed. The json or junit format gate comes after the --include-ignored and --ignored
    // conflict.
    check_rows({
        {{"-Z", "unstable-options"}, no_override},
        {{"-Zunstable-options"}, no_override},
        {{"-Z", "foo"}, no_override},  // the override is checked before the value
        {{"-Z", "foo"}, "usage: Unrecognized option to `Z`", Gate::Allowed},
        {{"-Z", "Unstable-Options"}, "usage: Unrecognized option to `Z`", Gate::Allowed},
        {{"-Zunstable-options"}, "run", Gate::Allowed},
        {{"--Z=unstable-options"}, "run", Gate::Allowed},
        {{"-qZunstable-options"}, "run", Gate::Allowed},
        {{"--force-run-in-process"}, "usage: The \"force-run-in-process\" flag" + kNightly},
        {{"--exclude-should-panic"}, "usage: The \"exclude-should-panic\" flag" + kNightly},
        {{"--fail-fast"}, "usage: The \"fail-fast\" flag" + kNightly},
        {{"--report-time"}, "usage: The \"report-time\" flag" + kNightly},
        {{"--ensure-time"}, "usage: The \"ensure-time\" flag" + kNightly},
        {{"--shuffle"}, "usage: The \"shuffle\" flag" + kNightly},
        {{"--shuffle-seed", "1"}, "usage: The \"shuffle-seed\" option" + kNightly},
        {{"--shuffle-seed", "x"}, "usage: The \"shuffle-seed\" option" + kNightly},
        {{"--format=json"}, "usage: The \"json\" format" + kNightly},
        {{"--format", "junit"}, "usage: The \"junit\" format" + kNightly},
        // The override alone opens nothing.
        {{"--fail-fast"}, "usage: The \"fail-fast\" flag" + kNightly, Gate::Allowed},
        // The gated flags in their fixed order, not in argument order.
        {{"--ensure-time", "--report-time", "--fail-fast", "--exclude-should-panic", "--force-run-in-process"},
         "usage: The \"force-run-in-process\" flag" + kNightly},
        {{"--shuffle", "--ensure-time"}, "usage: The \"ensure-time\" flag" + kNightly},
        {{"--shuffle-seed=1", "--shuffle"}, "usage: The \"shuffle\" flag" + kNightly},
        {{"--format=json", "--shuffle-seed=1"}, "usage: The \"shuffle-seed\" option" + kNightly},
        {{"--format=json", "--color=x", "--include-ignored", "--ignored"},
         "usage: the options --include-ignored and --ignored are mutually exclusive"},
    });
}

TEST(CommandLineRejection, ValueChecks) {
    // Each number message ends with the integer parser's own error text in parentheses.
    const std::string seed = "usage: argument for --shuffle-seed must be a number (error: ";
    const std::string threads = "usage: argument for --test-threads must be a number > 0 (error: ";
    // Zero gets its own message, however it is written: "0", "+0" or "00".
    const std::string not_zero = "usage: argument for --test-threads must not be 0";
    // Color and format messages echo the rejected text before the closing parenthesis, with blanks
    // and case kept.
    const std::string color = "usage: argument for --color must be auto, always, or never (was ";
    const std::string format = "usage: argument for --format must be pretty, terse, json or junit (was ";
    // Values are neither trimmed nor read as Unicode digits: blanks, a lone '+', a '-' sign and a
    // full-width digit all fail as invalid digits. The argument after --test-threads is its value
    // even when it looks like an option. The last rows fix the order: the --include-ignored and
    // --ignored conflict, then the thread count, then color, then format, with the shuffle seed
    // ahead of format.
    check_rows({
        {gated({"--shuffle-seed", "x"}), seed + "invalid digit found in string)", Gate::Allowed},
        {gated({"--shuffle-seed="}), seed + "cannot parse integer from empty string)", Gate::Allowed},
        {gated({"--shuffle-seed", "18446744073709551616"}), seed + "number too large to fit in target type)",
         Gate::Allowed},
        {gated({"--shuffle-seed", "-1"}), seed + "invalid digit found in string)", Gate::Allowed},
        {{"--include-ignored", "--ignored"}, "usage: the options --include-ignored and --ignored are mutually exclusive"},
        {{"--test-threads=0"}, not_zero},
        {{"--test-threads=+0"}, not_zero},
        {{"--test-threads", "00"}, not_zero},
        {{"--test-threads="}, threads + "cannot parse integer from empty string)"},
        {{"--test-threads", "-1"}, threads + "invalid digit found in string)"},
        {{"--test-threads", "+"}, threads + "invalid digit found in string)"},
        {{"--test-threads", " 4"}, threads + "invalid digit found in string)"},
        {{"--test-threads", "4 "}, threads + "invalid digit found in string)"},
        {{"--test-threads", "\xEF\xBC\x94"}, threads + "invalid digit found in string)"},  // a full-width 4
        {{"--test-threads=18446744073709551616"}, threads + "number too large to fit in target type)"},
        {{"--test-threads", "--list"}, threads + "invalid digit found in string)"},  // the next argument, whatever it is
        {{"--color="}, color + ")"},
        {{"--color=Always"}, color + "Always)"},
        {{"--color", "never "}, color + "never )"},
        {{"--format="}, format + ")"},
        {{"--format=JSON"}, format + "JSON)"},
        {gated({"--format", "xml"}), format + "xml)", Gate::Allowed},
        // Validation steps in their order.
        {{"--include-ignored", "--ignored", "--test-threads=0"},
         "usage: the options --include-ignored and --ignored are mutually exclusive"},
        {{"--color=x", "--test-threads=0"}, not_zero},
        {{"--format=x", "--color=x"}, color + "x)"},
        {gated({"--format=x", "--shuffle-seed=x"}), seed + "invalid digit found in string)", Gate::Allowed},
    });
}

// A variable is only read at its step in the validation order, so a bad variable is fatal only
// when the steps before it pass.
TEST(CommandLineRejection, FatalVariablesTakeTheirPlaceInTheOrder) {
    const std::vector<std::pair<std::string, std::string>> bad_seed = {{"TESTRUN_SHUFFLE_SEED", "x"}};
    // "1" has no comma, so reading it is fatal whenever the time step runs.
    const std::vector<std::pair<std::string, std::string>> bad_unit = {{"TESTRUN_TIME_UNIT", "1"}};
    // Without -Z, the report-time gate fault comes first and the bad variable is never read; with
    // --help, help still wins.
    check_rows({
        // The seed variable is read at the shuffle-seed step: after the gated
        // flags, before --include-ignored with --ignored.
        {gated({"--include-ignored", "--ignored"}), "fatal: TESTRUN_SHUFFLE_SEED is `x`, should be a number.",
         Gate::Allowed, bad_seed},
        {{"--fail-fast", "--include-ignored", "--ignored"}, "usage: The \"fail-fast\" flag" + kNightly,
         Gate::Allowed, bad_seed},
        // The time limits come before shuffle and shuffle seed.
        {gated({"--report-time", "--shuffle-seed=x"}),
         "fatal: Duration variable TESTRUN_TIME_UNIT expected to have 2 numbers separated by comma, but got 1",
         Gate::Allowed, bad_unit},
        {{"--report-time"}, "usage: The \"report-time\" flag" + kNightly, Gate::Allowed, bad_unit},
        {{"--help", "-Zunstable-options", "--report-time"}, "help", Gate::Allowed, bad_unit},
    });
}

}  // namespace
}  // namespace runner
