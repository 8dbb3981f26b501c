/*
 * Checks the human-readable console report: the run header, one line per case, the failures and
 * successes sections with captured output, the summary line, and listings. Most tests play a whole
 * run into an in-memory stream and compare the full text, so any change of spacing or order shows.
 * With one thread a case's name goes out at its start and its verdict at its end. With many
 * threads both come together at the result, and the finished text is the same either way.
 */
#include "runner/console/pretty_report.hpp"

#include <gtest/gtest.h>

#include "selftest/console/console_fixtures.hpp"
#include "unicode/utf8.hpp"

namespace runner::testing {
namespace {

using namespace std::chrono_literals;

// Every report here writes into a StringStream, so its whole output can be compared as one string.
PrettyReport pretty(StringStream& out, ConsoleSettings settings = {}) {
    return PrettyReport(Terminal(out, std::nullopt), std::move(settings));
}

std::vector<CompletedCase> all_pass() {
    return {completed(kMessageFile, Passed{}), completed(kPositional, Passed{}), completed(kStdin, Passed{})};
}

// The header and three passing case lines, in registry order, that come before the summary line.
const std::string kThreeOk =
    "\nrunning 3 tests\n"
    "test message_file_body_accepted ... ok\n"
    "test positional_mangled_body_rejected ... ok\n"
    "test stdin_body_accepted ... ok\n";

TEST(PrettyReport, ThreePassingCasesReadTheSameWithOneOrManyThreads) {
    for (bool multi_thread : {false, true}) {
        StringStream out;
        PrettyReport report = pretty(out, settings(false, 0, multi_thread));
        EXPECT_TRUE(run_succeeded(report, all_pass()));
        // The summary always reads 0.52 s because play_run sets that elapsed time on every run.
        EXPECT_EQ(out.text(), kThreeOk + summary("ok", 3, 0)) << "multi_thread " << multi_thread;
    }
}

TEST(PrettyReport, NameShowsAtStartOnlyWithOneThread) {
    StringStream single;
    PrettyReport one = pretty(single);
    // With one thread the name and dots go out at case start, and the line stays open for the
    // verdict.
    ASSERT_TRUE(one.case_start(kStdin));
    EXPECT_EQ(single.text(), "test stdin_body_accepted ... ");

    StringStream multi;
    PrettyReport many = pretty(multi, settings(false, 0, true));
    // With many threads case_start writes nothing; the whole line, name and verdict, comes at
    // case_result.
    ASSERT_TRUE(many.case_start(kStdin));
    EXPECT_EQ(multi.text(), "");
    ASSERT_TRUE(many.case_result(completed(kStdin, Passed{}), RunTally{}));
    EXPECT_EQ(multi.text(), "test stdin_body_accepted ... ok\n");
}

TEST(PrettyReport, FailureShowsItsOutputBlockAndName) {
    StringStream out;
    PrettyReport report = pretty(out);
    // The failed case's captured output gets its own block under the first failures heading, and a
    // second heading then lists the failed names.
    EXPECT_FALSE(run_succeeded(report, {completed(kMessageFile, Passed{}), completed(kPositional, Failed{}, "X\n"),
                                        completed(kStdin, Passed{})}));
    EXPECT_EQ(out.text(),
              "\nrunning 3 tests\n"
              "test message_file_body_accepted ... ok\n"
              "test positional_mangled_body_rejected ... FAILED\n"
              "test stdin_body_accepted ... ok\n"
              "\nfailures:\n"
              "\n---- positional_mangled_body_rejected stdout ----\nX\n\n"
              "\nfailures:\n"
              "    positional_mangled_body_rejected\n" +
                  summary("FAILED", 2, 1));
}

TEST(PrettyReport, FilteredRunAndEmptyRun) {
    StringStream out;
    PrettyReport report = pretty(out);
    EXPECT_TRUE(run_succeeded(report, {completed(kStdin, Passed{})}, filtered_run(2)));
    // A run of one says "test", not "tests", and filtered-out cases appear only as a count in the
    // summary.
    EXPECT_EQ(out.text(), "\nrunning 1 test\ntest stdin_body_accepted ... ok\n" + summary("ok", 1, 0, 0, 2));

    StringStream empty;
    PrettyReport none = pretty(empty);
    EXPECT_TRUE(run_succeeded(none, {}, filtered_run(3)));
    EXPECT_EQ(empty.text(), "\nrunning 0 tests\n" + summary("ok", 0, 0, 0, 3));
}

TEST(PrettyReport, ShuffleSeedInHeader) {
    StringStream out;
    PrettyReport report = pretty(out);
    ASSERT_TRUE(report.run_start(3, 18446744073709551615u));
    EXPECT_EQ(out.text(), "\nrunning 3 tests (shuffle seed: 18446744073709551615)\n");
}

TEST(PrettyReport, SectionsKeepArrivalOrderOfOutputAndSortNames) {
    StringStream out;
    PrettyReport report = pretty(out);
    // Output blocks keep the order the results arrived in, while the name list is sorted. A
    // failure with no captured output gets no block, an invalid byte becomes U+FFFD, and a failure
    // message is added as a note line after the output.
    EXPECT_FALSE(run_succeeded(report, {completed(kStdin, Failed{}, "late"), completed(kMessageFile, Failed{}),
                                        completed(kPositional, FailedWithMessage{"expected NEW-ALARM-INVALID"}, "got \xff")}));
    EXPECT_NE(out.text().find("\nfailures:\n"
                              "\n---- stdin_body_accepted stdout ----\nlate\n"
                              "---- positional_mangled_body_rejected stdout ----\n"
                              "got \xEF\xBF\xBDnote: expected NEW-ALARM-INVALID\n"
                              "\nfailures:\n"
                              "    message_file_body_accepted\n"
                              "    positional_mangled_body_rejected\n"
                              "    stdin_body_accepted\n" +
                              summary("FAILED", 0, 3)),
              std::string::npos)
        << out.text();
}

// Output far longer than one piece of the section, with valid and invalid
// sequences all through it: the pieces make the text that decoding it whole
// gives.
TEST(PrettyReport, AnOutputOfManyPiecesReadsAsTheWholeDecodedOutput) {
    std::string output;
    // Each line has a valid two-byte sequence, a cut-off three-byte one and a lone invalid byte,
    // repeated past 300 KiB, so piece boundaries fall inside sequences too.
    for (int i = 0; output.size() < 300 * 1024; ++i) {
        output += "line " + std::to_string(i) + " caf\xC3\xA9 \xE2\x82 \xff\n";
    }
    StringStream out;
    PrettyReport report = pretty(out);
    EXPECT_FALSE(run_succeeded(report, {completed(kStdin, Failed{}, output)}));
    EXPECT_EQ(out.text(), "\nrunning 1 test\ntest stdin_body_accepted ... FAILED\n\nfailures:\n"
                          "\n---- stdin_body_accepted stdout ----\n" +
                              unicode::decode_lossy(output) +
                              "\n\nfailures:\n    stdin_body_accepted\n" + summary("FAILED", 0, 1));
}

TEST(PrettyReport, TimeLimitFailuresHaveTheirOwnSection) {
    StringStream out;
    PrettyReport report = pretty(out);
    // A time-limit failure is marked on its case line and listed under its own heading, apart from
    // ordinary failures.
    EXPECT_FALSE(run_succeeded(report, {completed(kMessageFile, TimeLimitExceeded{}, "slow\n"), completed(kStdin, Passed{})}));
    EXPECT_EQ(out.text(),
              "\nrunning 2 tests\n"
              "test message_file_body_accepted ... FAILED (time limit exceeded)\n"
              "test stdin_body_accepted ... ok\n"
              "\nfailures (time limit exceeded):\n"
              "\n---- message_file_body_accepted stdout ----\nslow\n\n"
              "\nfailures (time limit exceeded):\n"
              "    message_file_body_accepted\n" +
                  summary("FAILED", 1, 1));
}

TEST(PrettyReport, ShowOutputWithoutPassesAndIgnoredCases) {
    TestEntry ignored = intake_entry("slow_case");
    ignored.ignore = true;
    ignored.ignore_message = "needs a network";
    ignored.should_panic = ShouldPanic::yes();  // no mode word: the case does not run
    TestEntry plain_ignored = intake_entry("other_case");
    plain_ignored.ignore = true;

    StringStream out;
    PrettyReport report = pretty(out);
    EXPECT_TRUE(run_succeeded(report, {completed(ignored, Ignored{}), completed(plain_ignored, Ignored{})},
                              filtered_run(0, true)));
    EXPECT_EQ(out.text(),
              "\nrunning 2 tests\n"
              "test slow_case ... ignored, needs a network\n"
              "test other_case ... ignored\n"
              "\nsuccesses:\n\nsuccesses:\n" +
                  summary("ok", 0, 0, 2));
}

TEST(PrettyReport, CaseNameText) {
    TestEntry panics = intake_entry("p");
    panics.should_panic = ShouldPanic::with_expected("boom");
    panics.compile_fail = true;
    TestEntry compile_fail = intake_entry("cf");
    compile_fail.compile_fail = true;
    compile_fail.compile_only = true;
    TestEntry compile_only = intake_entry("co");
    compile_only.compile_only = true;
    const TestEntry bench = bench_entry("b");

    struct Case {
        const TestEntry* entry;
        std::size_t name_width;
        std::string text;
    };
    // Should panic wins over compile fail, and compile fail over compile only; only the benchmark
    // name is padded to name_width.
    const Case cases[] = {
        {&panics, 0, "test p - should panic ... "},
        {&compile_fail, 0, "test cf - compile fail ... "},
        {&compile_only, 0, "test co - compile ... "},
        {&kStdin, 30, "test stdin_body_accepted ... "},  // tests are never padded
        {&bench, 4, "test b    ... "},
        {&bench, 0, "test b ... "},
    };
    for (const Case& c : cases) {
        StringStream out;
        PrettyReport report = pretty(out, settings(false, c.name_width));
        ASSERT_TRUE(report.case_start(*c.entry));
        EXPECT_EQ(out.text(), c.text);
    }
}

TEST(PrettyReport, BenchmarkLine) {
    StringStream out;
    PrettyReport report = pretty(out, settings(false, 8, true));
    ASSERT_TRUE(report.case_result(completed(bench_entry("parse"), BenchmarkResult{1234.5, 12, 40}), RunTally{}));
    // With name_width 8, "parse" is padded to eight characters, and the benchmark text follows
    // "bench:".
    EXPECT_EQ(out.text(), "test parse    ... bench:       1,234.50 ns/iter (+/- 12.00) = 40 MB/s\n");
}

TEST(PrettyReport, LongRunningNotice) {
    StringStream out;
    PrettyReport report = pretty(out);
    ASSERT_TRUE(report.case_long_running(bench_entry("b")));
    EXPECT_EQ(out.text(), "test b has been running for over 60 seconds\n");
}

TEST(PrettyReport, Listings) {
    StringStream out;
    PrettyReport report = pretty(out);
    ListTally tally;
    ASSERT_TRUE(report.list_start());
    for (const TestEntry* entry : {&kMessageFile, &kPositional, &kStdin}) {
        // Each listed entry gets a line "<name>: <kind word>".
        ASSERT_TRUE(report.list_entry(*entry, entry->kind_word()));
        ++tally.tests;
    }
    ASSERT_TRUE(report.list_finish(tally));
    EXPECT_EQ(out.text(),
              "message_file_body_accepted: test\n"
              "positional_mangled_body_rejected: test\n"
              "stdin_body_accepted: test\n"
              "\n3 tests, 0 benchmarks\n");

    StringStream empty;
    PrettyReport none = pretty(empty);
    ASSERT_TRUE(none.list_start());
    ASSERT_TRUE(none.list_finish(ListTally{}));
    // An empty tally prints the counts line with no blank line before it.
    EXPECT_EQ(empty.text(), "0 tests, 0 benchmarks\n");

    StringStream singular;
    PrettyReport one = pretty(singular);
    ASSERT_TRUE(one.list_finish(list_tally(1, 1, 1)));
    // Counts of one take the singular words, and the ignored count does not appear in the line.
    EXPECT_EQ(singular.text(), "\n1 test, 1 benchmark\n");
}

}  // namespace
}  // namespace runner::testing
