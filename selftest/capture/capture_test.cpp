// Capture sinks, printing, thread inheritance and failure reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <regex>
#include <thread>

#include "platform/os.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/threads.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/failing_allocation.hpp"
#include "tests/support/command.hpp"

namespace {

// Runs body on a named thread attached to a fresh sink, as the run loop does,
// and returns what it captured.
std::string captured_on_case_thread(std::string name, std::function<void()> body) {
    auto sink = runner::SinkRef::make();
    auto thread = runner::start_thread(std::move(name), [sink, body] {
        runner::attach_sink(sink);
        try {
            body();
        } catch (const runner::CaseFailure&) {
        }
        runner::detach_sink();
    });
    EXPECT_TRUE(thread.ok());
    EXPECT_TRUE(thread->join());
    return sink->contents();
}

class CaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runner::route_standard_streams();
        runner::inherit_capture_in_new_threads();
    }
};

TEST_F(CaptureTest, BothStreamsAndIostreamsLandInTheSinkInWriteOrder) {
    std::string captured = captured_on_case_thread("printer", [] {
        runner::print_stdout("one\n");
        runner::print_stderr("two\n");
        std::cout << "three " << 3 << "\n";
        std::cerr << "four\n";
        std::clog << "five\n";
    });
    EXPECT_EQ(captured, "one\ntwo\nthree 3\nfour\nfive\n");
}

TEST_F(CaptureTest, ThreadsStartedByACasePrintIntoItsSink) {
    std::string captured = captured_on_case_thread("parent", [] {
        auto child = runner::start_thread("", [] {
            runner::print_stdout("from child\n");
            auto grandchild = runner::start_thread("", [] { std::cout << "from grandchild\n"; });
            grandchild->join();
        });
        child->join();
    });
    EXPECT_EQ(captured, "from child\nfrom grandchild\n");
}

TEST_F(CaptureTest, AFailureReportNamesThreadIdPositionAndMessage) {
    int line = 0;
    std::string captured = captured_on_case_thread("stdin_body_accepted", [&line] {
        line = __LINE__ + 1;
        runner::raise_case_failure("expected scheduled status; stderr=oops\nsecond line");
    });
    // The file as the platform writes paths.
    const std::string sep = platform::kWindows ? "\\\\" : "/";
    std::regex shape("\nthread 'stdin_body_accepted' \\(([0-9]+)\\) panicked at selftest" + sep + "capture" + sep +
                     "capture_test.cpp:" +
                     std::to_string(line) +
                     ":[0-9]+:\nexpected scheduled status; stderr=oops\nsecond line\n"
                     "(note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n)?");
    EXPECT_TRUE(std::regex_match(captured, shape)) << captured;
}

TEST_F(CaptureTest, ParallelReportsStayWholeInTheirOwnSinks) {
    constexpr int kCases = 8;
    // The note goes into the process's first report, unless an earlier test
    // of this process already took it.
    const std::size_t notes_expected = runner::backtrace_note_pending() ? 1 : 0;
    std::vector<std::string> captured(kCases);
    std::vector<std::thread> runners;
    for (int i = 0; i < kCases; ++i) {
        runners.emplace_back([i, &captured] {
            captured[i] = captured_on_case_thread("case_" + std::to_string(i), [i] {
                runner::raise_case_failure(std::string(3000, static_cast<char>('a' + i)));
            });
        });
    }
    for (std::thread& t : runners) t.join();
    std::size_t notes = 0;
    for (int i = 0; i < kCases; ++i) {
        std::string body = std::string(3000, static_cast<char>('a' + i)) + "\n";
        EXPECT_EQ(captured[i].find("\nthread 'case_" + std::to_string(i) + "' ("), 0u);
        EXPECT_NE(captured[i].find(":\n" + body), std::string::npos);
        if (captured[i].find("note: run with `TESTRUN_BACKTRACE=1`") != std::string::npos) ++notes;
    }
    EXPECT_EQ(notes, notes_expected) << "reports that carry the note";
}

TEST_F(CaptureTest, AForeignFailureIsCaughtAtTheThreadsEdgeAndReported) {
    std::string captured;
    auto sink = runner::SinkRef::make();
    auto thread = runner::start_thread("foreign", [sink] {
        runner::attach_sink(sink);
        throw std::logic_error("not a check");
    });
    ASSERT_TRUE(thread.ok());
    EXPECT_FALSE(thread->join()) << "the thread ended abnormally";
    EXPECT_NE(sink->contents().find("uncaught exception of type std::logic_error: not a check\n"), std::string::npos);
}

// Memory runs out at each allocation of a foreign failure's report in turn,
// up to the first report that is written whole: the thread still ends as
// failed, the process goes on, and the next report is written (the report
// lock was not kept).
TEST_F(CaptureTest, AReportThatRunsOutOfMemoryIsLostAloneAndTheNextIsWritten) {
    struct Foreign {};
    bool reported_whole = false;
    for (std::size_t successes = 0; !reported_whole && !HasFailure() && successes < 1000; ++successes) {
        auto sink = runner::SinkRef::make();
        auto thread = runner::start_thread("short_of_memory", [sink, successes] {
            runner::attach_sink(sink);
            selftest::fail_allocation_after(successes);
            throw Foreign{};
        });
        ASSERT_TRUE(thread.ok());
        EXPECT_FALSE(thread->join()) << successes;
        reported_whole = sink->contents().find("uncaught exception of type ") != std::string::npos;

        const std::string next = captured_on_case_thread("next", [] { runner::raise_case_failure("the next one"); });
        EXPECT_NE(next.find(") panicked at "), std::string::npos) << successes << ": " << next;
    }
    EXPECT_TRUE(reported_whole);
}

// Where nothing catches the report's bad_alloc (a check straight in main), the
// terminate handler ends the program, with the report lock still held by the
// thread it runs on: it must not wait for it.
TEST(LostReportTest, AReportThatRunsOutOfMemoryWhereNothingCatchesItEndsTheProgram) {
    const std::uint32_t aborted = platform::kWindows ? 3 : 134;
    bool reported_whole = false;
    for (std::size_t successes = 0; !reported_whole && !HasFailure() && successes < 1000; ++successes) {
        intake::CommandSpec command(selftest::built_program("lost_report_fixture"), {std::to_string(successes)});
        command.time_limit = std::chrono::seconds(60);
        platform::Result<intake::CommandResult> run = intake::run_command(command);
        ASSERT_TRUE(run.ok()) << run.error().describe();
        EXPECT_EQ(run->exit_code, aborted) << successes << ": " << run->stderr_bytes;
        reported_whole = run->stderr_bytes.find("checked with nothing to catch it\n") != std::string::npos;
    }
    EXPECT_TRUE(reported_whole);
}

TEST(StackSizeTest, TheVariableHoldsBytesOrIsIgnoredAndHasAFloor) {
    EXPECT_EQ(runner::stack_size_from(std::nullopt), 2u * 1024 * 1024);
    EXPECT_EQ(runner::stack_size_from("65536"), 65536u);
    EXPECT_EQ(runner::stack_size_from("+65536"), 65536u);
    EXPECT_EQ(runner::stack_size_from("64k"), 2u * 1024 * 1024);
    EXPECT_EQ(runner::stack_size_from("-1"), 2u * 1024 * 1024);
    EXPECT_EQ(runner::stack_size_from(""), 2u * 1024 * 1024);
    // Too small to report a failure with a stack trace: raised to 64 KiB.
    EXPECT_EQ(runner::stack_size_from("16384"), 65536u);
    EXPECT_EQ(runner::stack_size_from("0"), 65536u);
    EXPECT_EQ(runner::stack_size_from("65537"), 65537u);
    EXPECT_EQ(runner::stack_size_from("18446744073709551615"), 18446744073709551615u);
}

}  // namespace
