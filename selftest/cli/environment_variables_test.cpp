// How the environment supplies defaults: options win, "0" is the only off
// value, and each variable is read only at its moment.
#include <gtest/gtest.h>

#include <chrono>

#include "selftest/cli/parse_helpers.hpp"

namespace runner {
namespace {

using std::chrono::milliseconds;
using testing::command;
using testing::describe;
using testing::RecordingEnvironment;

// The gate as two separate arguments: -Z, then its value as the next argument.
const std::vector<std::string> kGate = {"-Z", "unstable-options"};

// Takes a MapEnvironment so tables can build one per row, and puts the program name in front of
// the arguments.
ParseOutcome parse(std::vector<std::string> args, const MapEnvironment& env) {
    return parse_command_line(command(std::move(args)), env);
}

// A non-run outcome is reported and a default RunOptions returned, so the field checks fail
// visibly instead of reading a missing alternative.
RunOptions parse_ok(std::vector<std::string> args, const MapEnvironment& env) {
    ParseOutcome outcome = parse(std::move(args), env);
    if (!std::holds_alternative<ParseRun>(outcome)) {
        ADD_FAILURE() << "expected a run, got " << describe(outcome);
        return {};
    }
    return std::get<ParseRun>(outcome).options;
}

// Puts the gate first, so every gated option after it is accepted once the override is also in the
// environment.
std::vector<std::string> with_gate(std::vector<std::string> rest) {
    rest.insert(rest.begin(), kGate.begin(), kGate.end());
    return rest;
}

// Each row sets TESTRUN_NOCAPTURE, or leaves it unset, and expects a no_capture value. Only an
// unset variable or exactly "0" is off, so "00" and " 0" turn it on. Either command-line spelling
// turns it on even over "0".
TEST(EnvironmentVariables, NoCaptureIsOnForAnythingButZero) {
    struct Row {
        std::optional<std::string> value;
        std::vector<std::string> args;
        bool expected;
    } rows[] = {
        {std::nullopt, {}, false}, {"0", {}, false},          {"", {}, true},
        {"1", {}, true},           {"00", {}, true},          {" 0", {}, true},
        {"\xFF", {}, false},  // not UTF-8: counts as unset
        {"0", {"--no-capture"}, true}, {"0", {"--nocapture"}, true},
    };
    for (const Row& row : rows) {
        MapEnvironment env;
        // Only rows with a value set the variable, so the nullopt row tests an absent variable,
        // not an empty one.
        if (row.value) env.set("TESTRUN_NOCAPTURE", *row.value);
        EXPECT_EQ(parse_ok(row.args, env).no_capture, row.expected) << "value: " << row.value.value_or("(unset)");
    }
}

TEST(EnvironmentVariables, ShuffleVariableNeedsTheOpenGate) {
    // The override is present with an empty value, which still counts. Without -Z on the command
    // line, the shuffle variable is ignored and --shuffle itself is rejected. With the gate, the
    // variable alone turns shuffle on.
    const MapEnvironment on{{"TESTRUN_SHUFFLE", "1"}, {"TESTRUN_ALLOW_UNSTABLE", ""}};
    EXPECT_FALSE(parse_ok({}, on).shuffle);
    EXPECT_EQ(describe(parse({"--shuffle"}, on)),
              "usage: The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options");
    EXPECT_TRUE(parse_ok(with_gate({}), on).shuffle);

    // "0" keeps shuffle off but cannot undo an explicit --shuffle.
    const MapEnvironment zero{{"TESTRUN_SHUFFLE", "0"}, {"TESTRUN_ALLOW_UNSTABLE", ""}};
    EXPECT_FALSE(parse_ok(with_gate({}), zero).shuffle);
    EXPECT_TRUE(parse_ok(with_gate({"--shuffle"}), zero).shuffle);

    // An empty value counts as on, as it does for TESTRUN_NOCAPTURE.
    const MapEnvironment empty{{"TESTRUN_SHUFFLE", ""}, {"TESTRUN_ALLOW_UNSTABLE", ""}};
    EXPECT_TRUE(parse_ok(with_gate({}), empty).shuffle);
}

TEST(EnvironmentVariables, ShuffleSeedVariable) {
    // Builds an environment that holds the given seed text plus the override.
    auto env_with_seed = [](std::string seed) {
        return MapEnvironment{{"TESTRUN_SHUFFLE_SEED", std::move(seed)}, {"TESTRUN_ALLOW_UNSTABLE", ""}};
    };
    // "+7" parses as 7, the same leading '+' the command line accepts.
    EXPECT_EQ(parse_ok(with_gate({}), env_with_seed("+7")).shuffle_seed, 7u);
    EXPECT_FALSE(parse_ok({}, env_with_seed("x")).shuffle_seed);           // gate closed: never read
    // The command-line seed wins, so the malformed variable raises no fatal error.
    EXPECT_EQ(parse_ok(with_gate({"--shuffle-seed", "3"}), env_with_seed("x")).shuffle_seed, 3u);
    EXPECT_FALSE(parse_ok(with_gate({}), env_with_seed("\xC0")).shuffle_seed);  // not UTF-8: unset

    // A seed value that does not parse as an unsigned 64-bit number is fatal, and the message
    // quotes the raw text between backticks. The empty string, a negative value and 2^64 all fail.
    struct Row {
        std::string value;
        std::string expected;
    } rows[] = {
        {"x", "fatal: TESTRUN_SHUFFLE_SEED is `x`, should be a number."},
        {"", "fatal: TESTRUN_SHUFFLE_SEED is ``, should be a number."},
        {"-1", "fatal: TESTRUN_SHUFFLE_SEED is `-1`, should be a number."},
        {"18446744073709551616", "fatal: TESTRUN_SHUFFLE_SEED is `18446744073709551616`, should be a number."},
    };
    for (const Row& row : rows) EXPECT_EQ(describe(parse(with_gate({}), env_with_seed(row.value))), row.expected);
}

TEST(EnvironmentVariables, OverrideMustBeUtf8ToCount) {
    // A set but non-UTF-8 override counts as absent, so -Z gets the plain rejection given when no
    // override exists.
    const MapEnvironment bad{{"TESTRUN_ALLOW_UNSTABLE", "\xFF"}};
    EXPECT_EQ(describe(parse(with_gate({}), bad)), "usage: the option `Z` is only accepted on the nightly compiler");
}

TEST(EnvironmentVariables, TimeThresholds) {
    const std::string unit = "TESTRUN_TIME_UNIT";
    const std::string integration = "TESTRUN_TIME_INTEGRATION";
    const std::string doc = "TESTRUN_TIME_DOCTEST";
    // Each row puts one bad or borderline value in a time variable. The text must be two numbers
    // split at the first comma: "500" and "" lack a comma; "1,2,3" leaves "2,3" as the second
    // number; " 2" keeps its blank and fails. Warn above critical is fatal, equal limits run, and
    // a non-UTF-8 value falls back to the default.
    struct Row {
        std::string variable;
        std::string value;
        std::string expected;
    } rows[] = {
        {integration, "500",
         "fatal: Duration variable TESTRUN_TIME_INTEGRATION expected to have 2 numbers separated by comma, but got 500"},
        {integration, "",
         "fatal: Duration variable TESTRUN_TIME_INTEGRATION expected to have 2 numbers separated by comma, but got "},
        {integration, "500,x",
         "fatal: Duration value in variable TESTRUN_TIME_INTEGRATION is expected to be a number, but got x"},
        {unit, "x,y", "fatal: Duration value in variable TESTRUN_TIME_UNIT is expected to be a number, but got x"},
        {unit, ",5", "fatal: Duration value in variable TESTRUN_TIME_UNIT is expected to be a number, but got "},
        {doc, "1,2,3", "fatal: Duration value in variable TESTRUN_TIME_DOCTEST is expected to be a number, but got 2,3"},
        {doc, "1, 2", "fatal: Duration value in variable TESTRUN_TIME_DOCTEST is expected to be a number, but got  2"},
        {integration, "900,100", "fatal: Test execution warn time should be less or equal to the critical time"},
        {integration, "100,100", "run"},
        {unit, "\xFF", "run"},  // not UTF-8: the default
    };
    for (const Row& row : rows) {
        MapEnvironment env{{"TESTRUN_ALLOW_UNSTABLE", ""}, {row.variable, row.value}};
        // Both time flags read the variables the same way, so each row must give the same outcome
        // under either flag.
        EXPECT_EQ(describe(parse(with_gate({"--report-time"}), env)), row.expected) << row.variable << "=" << row.value;
        EXPECT_EQ(describe(parse(with_gate({"--ensure-time"}), env)), row.expected) << row.variable << "=" << row.value;
    }
}

TEST(EnvironmentVariables, TimeThresholdValuesAndOrder) {
    // "+10,20" gives warn 10 ms and critical 20 ms. "0,0" is allowed because equal limits pass.
    // The integration variable stays unset.
    MapEnvironment env{{"TESTRUN_ALLOW_UNSTABLE", ""},
                       {"TESTRUN_TIME_UNIT", "+10,20"},
                       {"TESTRUN_TIME_DOCTEST", "0,0"}};
    std::optional<TimingOptions> timing = parse_ok(with_gate({"--report-time"}), env).time_options;
    ASSERT_TRUE(timing);
    EXPECT_EQ(timing->unit.warn, milliseconds(10));
    EXPECT_EQ(timing->unit.critical, milliseconds(20));
    EXPECT_EQ(timing->integration.warn, milliseconds(500));  // unset: the default
    EXPECT_EQ(timing->doc.critical, milliseconds(0));

    // Read in the order unit, integration, documentation: the first fault wins.
    MapEnvironment two_bad{{"TESTRUN_ALLOW_UNSTABLE", ""},
                           {"TESTRUN_TIME_DOCTEST", "1"},
                           {"TESTRUN_TIME_INTEGRATION", "2"}};
    // TESTRUN_TIME_DOCTEST is malformed too, but its step is never reached.
    EXPECT_EQ(describe(parse(with_gate({"--report-time"}), two_bad)),
              "fatal: Duration variable TESTRUN_TIME_INTEGRATION expected to have 2 numbers separated by comma, but "
              "got 2");
}

TEST(EnvironmentVariables, HugeTimeThresholdsSaturateInsteadOfOverflowing) {
    // The warn value, 9223372036854 ms, is 9223372036854000000 ns and still fits in nanoseconds.
    // The critical value, 2^64-1 ms, does not fit and is clamped to nanoseconds::max. Warn then
    // stays at or below critical, so no fault is raised.
    MapEnvironment env{{"TESTRUN_ALLOW_UNSTABLE", ""},
                       {"TESTRUN_TIME_UNIT", "9223372036854,18446744073709551615"}};
    std::optional<TimingOptions> timing = parse_ok(with_gate({"--ensure-time"}), env).time_options;
    ASSERT_TRUE(timing);
    EXPECT_EQ(timing->unit.warn, milliseconds(9223372036854));
    EXPECT_EQ(timing->unit.critical, std::chrono::nanoseconds::max());
    EXPECT_LE(timing->unit.warn, timing->unit.critical);
}

TEST(EnvironmentVariables, EachVariableIsReadOnlyAtItsMoment) {
    // Both bad values would be fatal if read, so the asked set shows how far parsing got before it
    // stopped.
    MapEnvironment all{{"TESTRUN_ALLOW_UNSTABLE", ""}, {"TESTRUN_TIME_UNIT", "bad"}, {"TESTRUN_SHUFFLE_SEED", "bad"}};
    // The expected reads per command line: the override only when -Z is given; TESTRUN_NOCAPTURE
    // only when neither capture flag is; nothing at all with --help; TESTRUN_SHUFFLE and
    // TESTRUN_SHUFFLE_SEED only with the gate open and only when the matching option is absent. In
    // the last row the malformed time variable stops parsing before TESTRUN_NOCAPTURE is asked
    // for.
    struct Row {
        std::vector<std::string> args;
        std::set<std::string> asked;
    } rows[] = {
        {{}, {"TESTRUN_NOCAPTURE"}},
        {{"--no-capture"}, {}},
        {{"--help", "-Zunstable-options"}, {}},
        {with_gate({"--nocapture", "--shuffle", "--shuffle-seed=1"}), {"TESTRUN_ALLOW_UNSTABLE"}},
        {with_gate({"--no-capture", "--shuffle-seed=1"}), {"TESTRUN_ALLOW_UNSTABLE", "TESTRUN_SHUFFLE"}},
        {with_gate({"--ensure-time"}),
         {"TESTRUN_ALLOW_UNSTABLE", "TESTRUN_TIME_UNIT"}},  // stops at the first malformed variable
    };
    for (const Row& row : rows) {
        // A fresh environment for each row, so the asked set holds only that row's reads.
        RecordingEnvironment env(all);
        parse_command_line(command(row.args), env);
        EXPECT_EQ(env.asked, row.asked);
    }
}

}  // namespace
}  // namespace runner
