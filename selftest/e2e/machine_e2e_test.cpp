// The JSON event stream and the JUnit document of the intake suite's runs.
#include <gtest/gtest.h>

#include <sstream>

#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/machine/json_check.hpp"
#include "selftest/machine/xmllint.hpp"

namespace {

const platform::EnvOverrides kUnstable{{"TESTRUN_ALLOW_UNSTABLE", "1"}};

// Prepends -Zunstable-options to every argument list and adds kUnstable after the caller's
// overrides, so each run here may use --format json or junit. The arguments are taken by value
// because they are changed.
e2e::ExeRun intake(std::vector<std::string> args, platform::EnvOverrides env = {}) {
    env.insert(env.end(), kUnstable.begin(), kUnstable.end());
    args.insert(args.begin(), "-Zunstable-options");
    return e2e::run_exe("new_alarm_intake", std::move(args), std::move(env));
}

// The suite against a nimbrel that accepts every body, so that only
// positional_mangled_body_rejected fails.
e2e::ExeRun intake_positional_fails(std::vector<std::string> args) {
    return intake(std::move(args),
                  {{"TESTRUN_BIN_EXE_nimbrel", e2e::bin("fake_nimbrel")}, {"FAKE_NIMBREL_MODE", "accept-anything"}});
}

// The lines of a JSON event stream, each checked to be one JSON object.
std::vector<std::string> event_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line + "\n");
        // Expectation, not assertion: every line is checked and the lines are still returned to
        // the caller.
        EXPECT_TRUE(selftest::parse_json_line(lines.back()).has_value()) << "not a JSON line: " << line;
    }
    // getline hides a missing final line feed, so the stream's last line is checked to end with
    // one here.
    EXPECT_TRUE(out.empty() || out.back() == '\n');
    return lines;
}

using e2e::count;

// The XML declaration that every JUnit document here starts with.
constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

TEST(JsonE2eTest, ARunOfTheThreeCasesWithOneThread) {
    e2e::ExeRun run = intake({"--format", "json", "--test-threads", "1"});
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.err, "");
    event_lines(run.out);
    // Started lines put the event before the name, and result lines put the name first; the
    // expected text fixes both orders. One thread keeps the cases in the suite's order.
    std::string expected = "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n";
    for (const char* name : {"message_file_body_accepted", "positional_mangled_body_rejected", "stdin_body_accepted"}) {
        expected += std::string("{ \"type\": \"test\", \"event\": \"started\", \"name\": \"") + name + "\" }\n";
        expected += std::string("{ \"type\": \"test\", \"name\": \"") + name + "\", \"event\": \"ok\" }\n";
    }
    expected +=
        "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 3, \"failed\": 0, \"ignored\": 0, \"measured\": 0, "
        "\"filtered_out\": 0, \"exec_time\": <T> }\n";
    EXPECT_EQ(e2e::normalise(run.out), expected);
}

TEST(JsonE2eTest, AFailedCaseCarriesItsFailureReport) {
    e2e::ExeRun run = intake_positional_fails({"--format", "json", "--test-threads", "1"});
    // 101 is the run's exit code once any case fails.
    EXPECT_EQ(run.code, 101u);
    const std::vector<std::string> lines = event_lines(run.out);
    ASSERT_EQ(lines.size(), 8u) << run.out;
    EXPECT_EQ(lines[2], "{ \"type\": \"test\", \"name\": \"message_file_body_accepted\", \"event\": \"ok\" }\n");
    EXPECT_EQ(lines[6], "{ \"type\": \"test\", \"name\": \"stdin_body_accepted\", \"event\": \"ok\" }\n");
    // The report opens with a line feed, written escaped.
    EXPECT_EQ(e2e::mask_check_position(e2e::normalise(lines[4]), "expected non-zero exit"),
              "{ \"type\": \"test\", \"name\": \"positional_mangled_body_rejected\", \"event\": \"failed\", \"stdout\": "
              "\"\\nthread 'positional_mangled_body_rejected' (<TID>) panicked at tests/new_alarm_intake.cpp:<L>:<C>:\\n"
              "expected non-zero exit; stderr=NEW-ALARM-SCHEDULED\\n\\nnote: run with `TESTRUN_BACKTRACE=1` environment "
              "variable to display a backtrace\\n\" }\n");
    EXPECT_EQ(e2e::normalise(lines[7]),
              "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 2, \"failed\": 1, \"ignored\": 0, \"measured\": 0, "
              "\"filtered_out\": 0, \"exec_time\": <T> }\n");
}

TEST(JsonE2eTest, AShuffleSeedIsTheLastMemberOfTheStartedLineAndGivesItsKnownOrder) {
    // The orders the seeds give, worked out by the written rule apart from
    // the code (the same vectors as the shuffle's unit tests), whichever way
    // the seed arrives.
    struct Row {
        std::vector<std::string> args;
        platform::EnvOverrides env;
        std::string seed;
        std::vector<std::string> order;
    };
    const std::string message_file = "message_file_body_accepted";
    const std::string positional = "positional_mangled_body_rejected";
    const std::string stdin_body = "stdin_body_accepted";
    for (const Row& row : std::vector<Row>{
             {{"--shuffle-seed", "1"}, {}, "1", {stdin_body, message_file, positional}},
             {{}, {{"TESTRUN_SHUFFLE_SEED", "42"}}, "42", {stdin_body, positional, message_file}},
             {{"--shuffle"}, {{"TESTRUN_SHUFFLE_SEED", "0"}}, "0", {message_file, stdin_body, positional}},
             // Two cases selected: another hash, another order.
             {{"--shuffle-seed", "0", "body_accepted"}, {}, "0", {stdin_body, message_file}},
         }) {
        std::vector<std::string> args{"--format", "json", "--test-threads", "1"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        e2e::ExeRun run = intake(args, row.env);
        EXPECT_EQ(run.code, 0u);
        const std::vector<std::string> lines = event_lines(run.out);
        // Assertion, because the loop below indexes lines by the expected count.
        ASSERT_EQ(lines.size(), 2 + 2 * row.order.size()) << run.out;
        EXPECT_EQ(lines[0], "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": " +
                                std::to_string(row.order.size()) + ", \"shuffle_seed\": " + row.seed + " }\n");
        std::vector<std::string> order;
        // With one thread each case's started line is followed by its result, so the odd indices
        // are the started lines. For 3 cases and 8 lines, i takes 1, 3 and 5, and the suite's last
        // line is skipped.
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
            order.push_back(selftest::parse_json_line(lines[i])->member("name")->text);
        }
        EXPECT_EQ(order, row.order) << "seed " << row.seed;
    }
}

TEST(JunitE2eTest, APassingRunIsOneValidLine) {
    e2e::ExeRun run = intake({"--format", "junit", "--test-threads", "1"});
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              std::string(kDeclaration) +
                  R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="0" tests="3" skipped="0" >)"
                  R"(<testcase classname="integration" name="message_file_body_accepted" time="0"/>)"
                  R"(<testcase classname="integration" name="positional_mangled_body_rejected" time="0"/>)"
                  R"(<testcase classname="integration" name="stdin_body_accepted" time="0"/>)"
                  R"(<system-out/><system-err/></testsuite></testsuites>)"
                  "\n");
    // Checked against the schema as well as byte for byte.
    selftest::expect_schema_valid(run.out);
}

TEST(JunitE2eTest, AFailedCaseShowsItsFailureAndItsOutput) {
    e2e::ExeRun run = intake_positional_fails({"--format", "junit", "--test-threads", "1"});
    EXPECT_EQ(run.code, 101u);
    // Counted before normalising, which turns every time into <T>: without time options each of
    // the 3 cases really reports 0.
    EXPECT_EQ(count(run.out, "time=\"0\""), 3u) << "no time options, no times";
    // Each line feed of the report ends a CDATA section; the report begins
    // and ends with one, so the output begins and ends with an empty section.
    EXPECT_EQ(e2e::mask_check_position(e2e::normalise(run.out), "expected non-zero exit"),
              std::string(kDeclaration) +
                  R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="1" tests="3" skipped="0" >)"
                  R"(<testcase classname="integration" name="message_file_body_accepted" time="<T>"/>)"
                  R"(<testcase classname="integration" name="positional_mangled_body_rejected" time="<T>">)"
                  R"(<failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'positional_mangled_body_rejected' )"
                  R"((<TID>) panicked at tests/new_alarm_intake.cpp:<L>:<C>:]]>&#xA;<![CDATA[expected non-zero exit; )"
                  R"(stderr=NEW-ALARM-SCHEDULED]]>&#xA;&#xA;<![CDATA[note: run with `TESTRUN_BACKTRACE=1` environment )"
                  R"(variable to display a backtrace]]>&#xA;<![CDATA[]]></system-out></testcase>)"
                  R"(<testcase classname="integration" name="stdin_body_accepted" time="<T>"/>)"
                  R"(<system-out/><system-err/></testsuite></testsuites>)"
                  "\n");
    selftest::expect_schema_valid(run.out);
}

TEST(JunitE2eTest, BenchWithoutTestSkipsEveryCase) {
    e2e::ExeRun run = intake({"--format", "junit", "--bench"});
    EXPECT_EQ(run.code, 0u);
    // --bench without --test skips all three cases: the document has no testcase elements, yet it
    // still counts tests="3" with skipped="3".
    EXPECT_EQ(run.out,
              std::string(kDeclaration) +
                  R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="0" tests="3" skipped="3" >)"
                  R"(<system-out/><system-err/></testsuite></testsuites>)"
                  "\n");
    selftest::expect_schema_valid(run.out);
}

}  // namespace
