// The JUnit document, driven through JunitReport the way the run loop
// drives it; every document is also checked against the JUnit schema.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "runner/machine/junit_report.hpp"
#include "selftest/common/report_fixtures.hpp"
#include "selftest/machine/xml_check.hpp"
#include "selftest/machine/xmllint.hpp"

namespace {

using namespace std::chrono_literals;
using runner::CompletedCase;
using runner::JunitReport;
using selftest::completed;
using selftest::suite_entries;
using selftest::RecordingStream;

// run_start writes this declaration as a write of its own, before any case.
constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// Each document is checked twice: for well-formedness by the local parser, then for validity
// against the JUnit schema.
void expect_valid_junit(const std::string& document) {
    EXPECT_TRUE(selftest::parse_xml(document)) << "not well-formed: " << document;
    selftest::expect_schema_valid(document);
}

// The opening of every full document, with the attributes in this fixed order and the blank before
// ">" that the report writes. The three counts are passed as the text they should appear as.
std::string suite_open(std::string_view failures, std::string_view tests, std::string_view skipped) {
    return std::string(kDeclaration) + R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures=")" +
           std::string(failures) + R"(" tests=")" + std::string(tests) + R"(" skipped=")" + std::string(skipped) +
           R"(" >)";
}

// Every document ends with empty system-out and system-err elements and a final line feed.
constexpr std::string_view kSuiteClose = "<system-out/><system-err/></testsuite></testsuites>\n";

// Passing cases with no output and no time become self-closing testcase elements with time "0".
TEST(JunitRun, ThreePassingCases) {
    RecordingStream out;
    JunitReport report(out);
    std::vector<CompletedCase> cases;
    for (const runner::TestEntry& entry : suite_entries()) cases.push_back(completed(entry, runner::Passed{}));

    const platform::Result<bool> ok = selftest::play_run(report, cases);

    ASSERT_TRUE(ok);
    EXPECT_TRUE(*ok);
    EXPECT_EQ(out.text(), suite_open("0", "3", "0") +
                              R"(<testcase classname="integration" name="message_file_body_accepted" time="0"/>)"
                              R"(<testcase classname="integration" name="positional_mangled_body_rejected" time="0"/>)"
                              R"(<testcase classname="integration" name="stdin_body_accepted" time="0"/>)" +
                              std::string(kSuiteClose));
    // The declaration when the run starts, everything else in one piece at its end.
    ASSERT_EQ(out.writes.size(), 2u);
    EXPECT_EQ(out.writes[0], kDeclaration);
    expect_valid_junit(out.text());
}

// The failed case gets a failure element of type "assert" with no message, followed by its output
// in system-out. Each line feed of the output sits between sections as &#xA;, so the leading and
// trailing line feeds leave empty sections at both ends. The passing case's "quiet\n" is not
// shown, and failures counts one.
TEST(JunitRun, FailedCaseShowsItsOutputInSections) {
    RecordingStream out;
    JunitReport report(out);
    const std::vector<runner::TestEntry> entries = suite_entries();
    const std::vector<CompletedCase> cases = {
        completed(entries[0], runner::Passed{}, "quiet\n"),
        completed(entries[1], runner::Failed{}, std::string(selftest::kFailureReport)),
        completed(entries[2], runner::Passed{}),
    };

    const platform::Result<bool> ok = selftest::play_run(report, cases);

    ASSERT_TRUE(ok);
    EXPECT_FALSE(*ok);
    EXPECT_EQ(out.text(),
              suite_open("1", "3", "0") +
                  R"(<testcase classname="integration" name="message_file_body_accepted" time="0"/>)"
                  R"(<testcase classname="integration" name="positional_mangled_body_rejected" time="0">)"
                  R"(<failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'positional_mangled_body_rejected' (4242) panicked at tests\new_alarm_intake.cpp:117:9:]]>&#xA;)"
                  R"(<![CDATA[expected non-zero exit; stderr=NEW-ALARM-SCHEDULED]]>&#xA;&#xA;)"
                  R"(<![CDATA[note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace]]>&#xA;<![CDATA[]]>)"
                  R"(</system-out></testcase>)"
                  R"(<testcase classname="integration" name="stdin_body_accepted" time="0"/>)" +
                  std::string(kSuiteClose));
    expect_valid_junit(out.text());
    // The sections read back as the captured output.
    const auto document = selftest::parse_xml(out.text());
    ASSERT_TRUE(document);
    // The first child is the testsuite and its second child the failed testcase, whose children
    // are the failure and then system-out.
    const selftest::XmlElement& failed = document->children.at(0).children.at(1);
    EXPECT_EQ(failed.children.at(1).name, "system-out");
    // The parsed text joins the sections and references back into the captured output, so the
    // splitting must lose no byte.
    EXPECT_EQ(failed.children.at(1).text, selftest::kFailureReport);
}

// Each case stores one result, and run_finish writes it with the tally's counts, all zero in a
// default tally. No run_start runs, so no declaration is written, and the check puts one in front.
// Times drop trailing zeros: 512 ms is written 0.512 and 2 s as 2. A time-limit failure has type
// "timeout" and drops its output even when output is shown. In a message, the line feed becomes
// &#xA; and quotes become &quot;. An ignored case gives no element.
TEST(JunitRun, PiecesPerOutcome) {
    runner::TestEntry entry = suite_entries()[2];
    const std::string open = R"(<testcase classname="integration" name="stdin_body_accepted" time=")";
    const struct {
        const char* what;
        CompletedCase done;
        bool show_output;
        std::string expected;
    } cases[] = {
        {"passed, output hidden", completed(entry, runner::Passed{}, "hi", 512ms), false, open + R"(0.512"/>)"},
        {"passed, output shown", completed(entry, runner::Passed{}, "hi", 512ms), true,
         open + R"(0.512"><system-out><![CDATA[hi]]></system-out></testcase>)"},
        {"passed, nothing printed", completed(entry, runner::Passed{}), true, open + R"(0"/>)"},
        {"failed, silent", completed(entry, runner::Failed{}), false,
         open + R"(0"><failure type="assert"/></testcase>)"},
        {"failed with message",
         completed(entry, runner::FailedWithMessage{"panic did not contain expected string\n      panic message: \"bang\""},
                   "", 2s),
         false,
         open + R"(2"><failure message="panic did not contain expected string&#xA;      panic message: &quot;bang&quot;" type="assert"/></testcase>)"},
        {"time limit: output never written", completed(entry, runner::TimeLimitExceeded{}, "slow\n", 121s), true,
         open + R"(121"><failure type="timeout"/></testcase>)"},
        {"ignored: no element", completed(entry, runner::Ignored{}), true, ""},
    };
    for (const auto& c : cases) {
        RecordingStream out;
        JunitReport report(out);
        runner::RunTally tally;
        tally.show_output = c.show_output;
        ASSERT_TRUE(report.case_result(c.done, tally));
        // case_result writes nothing; the element is only kept for run_finish.
        EXPECT_TRUE(out.writes.empty()) << c.what << ": case_result only stores";
        ASSERT_TRUE(report.run_finish(tally));
        ASSERT_EQ(out.writes.size(), 1u);
        const std::string prefix = R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="0" tests="0" skipped="0" >)";
        EXPECT_EQ(out.text(), prefix + c.expected + std::string(kSuiteClose)) << c.what;
        expect_valid_junit(std::string(kDeclaration) + out.text());
    }
}

// With every case ignored, skipped counts all three and no testcase element is written, yet the
// run still counts as successful.
TEST(JunitRun, EveryCaseIgnored) {
    RecordingStream out;
    JunitReport report(out);
    std::vector<CompletedCase> cases;
    for (const runner::TestEntry& entry : suite_entries()) cases.push_back(completed(entry, runner::Ignored{}));

    const platform::Result<bool> ok = selftest::play_run(report, cases);

    ASSERT_TRUE(ok);
    EXPECT_TRUE(*ok);
    EXPECT_EQ(out.text(), suite_open("0", "3", "3") + std::string(kSuiteClose));
    expect_valid_junit(out.text());
}

// The second run_finish writes no testcase, which shows the first one emptied the stored results.
TEST(JunitRun, StoreIsEmptiedByRunFinish) {
    RecordingStream out;
    JunitReport report(out);
    runner::RunTally tally;
    ASSERT_TRUE(report.case_result(completed(suite_entries()[0], runner::Passed{}), tally));
    ASSERT_TRUE(report.run_finish(tally));
    // Clearing the writes leaves only the second document to inspect.
    out.writes.clear();
    ASSERT_TRUE(report.run_finish(tally));
    EXPECT_EQ(out.text().find("<testcase"), std::string::npos);
}

// FailingStream(2) lets the declaration through and refuses the next write, which is run_finish's
// one write. The stream therefore holds only the declaration and no part of the body.
TEST(JunitRun, WriteErrorLeavesTheDeclarationAlone) {
    selftest::FailingStream out(2);
    JunitReport report(out);
    runner::RunTally tally;
    tally.total = 1;
    ASSERT_TRUE(report.run_start(1, std::nullopt));
    ASSERT_TRUE(report.case_result(completed(suite_entries()[0], runner::Passed{}), tally));
    const platform::Result<bool> finished = report.run_finish(tally);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().code, std::errc::broken_pipe);
    EXPECT_EQ(out.text(), kDeclaration);
}

TEST(JunitListing, OperationsAreNotImplemented) {
    RecordingStream out;
    JunitReport report(out);
    const runner::IoStatus results[] = {report.list_start(), report.list_entry(suite_entries()[0], "test"),
                                        report.list_finish(runner::ListTally{})};
    for (const runner::IoStatus& status : results) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().message, "not yet implemented!");
    }
    EXPECT_TRUE(out.writes.empty());
}

}  // namespace
