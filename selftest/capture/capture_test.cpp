// Capture sinks, printing, thread inheritance and failure reports.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <thread>

#include "platform/os.hpp"
#include "runner/capture/failure.hpp"
#include "runner/capture/print.hpp"
#include "runner/capture/sink.hpp"
#include "runner/capture/threads.hpp"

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
