// Programs whose cases TESTRUN_CASE registers, run as a user would:
// registered_fixture (two files of cases, linked with testrun::main) and
// duplicate_name_fixture (one name registered in two files).
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/failure_blocks.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/machine/json_check.hpp"

namespace {

// Passed alongside `-Zunstable-options`: the JSON and JUnit formats below are asked for with both
// the flag and this variable.
const platform::EnvOverrides kUnstable{{"TESTRUN_ALLOW_UNSTABLE", "1"}};
// Paths from the project's root. place_of reads these files through selftest::source_file, and
// reported paths are compared against them with ends_with.
constexpr std::string_view kChecksSource = "selftest/fixtures/registered_checks.cpp";
constexpr std::string_view kAttributesSource = "selftest/fixtures/registered_attributes.cpp";

// Every case here runs the same built program. The caller's overrides go on top of run_exe's own
// environment.
e2e::ExeRun fixture(std::vector<std::string> args, platform::EnvOverrides env = {}) {
    return e2e::run_exe("registered_fixture", std::move(args), std::move(env));
}

// Splits on '\n' with getline, so a final newline adds no empty last line. A "\r" would stay at
// the end of its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Where text first stands in a file of the project: line and column, from 1.
struct SourcePlace {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};
// Returns the first match only, 1-based: text found at index 4 of the tenth line gives {10, 5}.
// When it is missing, the test is marked failed but goes on with {0, 0}, which then fails every
// position compared against it.
SourcePlace place_of(std::string_view file, std::string_view text) {
    const std::vector<std::string> lines = lines_of(e2e::read_text(selftest::source_file(file)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::size_t at = lines[i].find(text); at != std::string::npos) return {i + 1, at + 1};
    }
    ADD_FAILURE() << text << " is not in " << file;
    return {};
}

// Guards the size first, so substr never starts before the beginning when tail is longer than
// text.
bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The expected listing mixes names from both fixture files in one alphabetical order, then the
// total of 15.
TEST(RegisteredE2eTest, CasesOfEveryFileAreListedSortedByName) {
    e2e::ExeRun run = fixture({"--list"});
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.out,
              "checks_pass: test\n"
              "condition_fails: test\n"
              "doc_kind_ignored: test\n"
              "ignored_plain: test\n"
              "ignored_with_reason: test\n"
              "integration_kind: test\n"
              "lists_differ: test\n"
              "panics_as_expected: test\n"
              "panics_at_all: test\n"
              "panics_with_other_text: test\n"
              "passes: test\n"
              "prints_and_fails: test\n"
              "result_fails: test\n"
              "texts_differ: test\n"
              "wrapped_count_differs: test\n"
              "\n"
              "15 tests, 0 benchmarks\n");
}

// Each case's position is where its TESTRUN_CASE names it: the line, and the
// columns of the name that follows "TESTRUN_CASE(".
TEST(RegisteredE2eTest, TheJsonListingPointsAtEachNameAndCarriesTheIgnoreReason) {
    // JSON listing emits one object per line. Only the "discovered" events are checked.
    e2e::ExeRun run = fixture({"-Zunstable-options", "--format", "json", "--list"}, kUnstable);
    EXPECT_EQ(run.code, 0u) << run.err;
    struct Row {
        std::string name;
        std::string_view file;
        bool ignore;
        std::string ignore_message;
    };
    // Six of the fifteen cases, covering both files, a reason, an empty reason and an ignore
    // together with a kind.
    const std::vector<Row> rows{
        {"texts_differ", kChecksSource, false, ""},
        {"wrapped_count_differs", kChecksSource, false, ""},
        {"passes", kAttributesSource, false, ""},
        {"ignored_with_reason", kAttributesSource, true, "not today"},
        {"ignored_plain", kAttributesSource, true, ""},
        {"doc_kind_ignored", kAttributesSource, true, "kinds and ignore together"},
    };
    // Counts matches, so a row that never appears, or one that appears twice, changes the total
    // checked at the end.
    std::size_t found = 0;
    for (const std::string& line : lines_of(run.out)) {
        // The newline that getline removed is put back before the line is parsed.
        std::optional<selftest::JsonValue> entry = selftest::parse_json_line(line + "\n");
        ASSERT_TRUE(entry) << line;
        if (entry->member("event")->text != "discovered") continue;
        for (const Row& row : rows) {
            if (entry->member("name")->text != row.name) continue;
            ++found;
            const SourcePlace macro = place_of(row.file, "TESTRUN_CASE(" + row.name);
            // "TESTRUN_CASE(" is 13 characters, so a macro at column 5 puts the name at column 18.
            // end_col adds the name's length, giving the column just past it: "passes" from 18
            // ends at 24.
            const std::uint64_t name_column = macro.column + std::string_view("TESTRUN_CASE(").size();
            EXPECT_TRUE(ends_with(entry->member("source_path")->text, row.file)) << line;
            EXPECT_EQ(entry->member("start_line")->text, std::to_string(macro.line)) << line;
            EXPECT_EQ(entry->member("start_col")->text, std::to_string(name_column)) << line;
            EXPECT_EQ(entry->member("end_line")->text, std::to_string(macro.line)) << line;
            EXPECT_EQ(entry->member("end_col")->text, std::to_string(name_column + row.name.size())) << line;
            EXPECT_EQ(entry->member("ignore")->boolean, row.ignore) << line;
            EXPECT_EQ(entry->member("ignore_message")->text, row.ignore_message) << line;
        }
    }
    // Equal only if each row matched exactly one discovered entry.
    EXPECT_EQ(found, rows.size()) << run.out;
}

// A failing check's report: the check's own position, the expression as
// written, and each value quoted and escaped.
TEST(RegisteredE2eTest, AFailingCheckReportsItsExpressionAndBothValues) {
    struct Row {
        std::string name;
        std::string check;  // the check's text in the fixture's source
        std::string message;
    };
    // Each check text must appear verbatim in the fixture, because place_of searches for it to
    // find the expected line and column.
    const std::vector<Row> rows{
        {"texts_differ", R"(TESTRUN_CHECK_EQ(padded("hello"), "hello"))",
         "check failed: padded(\"hello\") == \"hello\"\n"
         "  left: \"\\thello\\t\"\n"
         " right: \"hello\""},
        {"condition_fails", "TESTRUN_CHECK(parts + 1 == 4)", "check failed: parts + 1 == 4"},
        {"wrapped_count_differs", "TESTRUN_CHECK_EQ(wrapped, -1)",
         "check failed: wrapped == -1\n"
         "  left: 18446744073709551615\n"
         " right: -1"},
        {"result_fails", "TESTRUN_CHECK_OK(Outcome{Refusal{}, 0})",
         "check failed: Outcome{Refusal{}, 0} returned an error: refused: \"quota\" reached"},
        {"lists_differ", "TESTRUN_CHECK_EQ(words, (std::vector<std::string>{\"a b\", \"c'd\"}))",
         "check failed: words == (std::vector<std::string>{\"a b\", \"c'd\"})\n"
         "  left: [\"a b\", \"c\\\"d\"]\n"
         " right: [\"a b\", \"c'd\"]"},
    };
    for (const Row& row : rows) {
        // --exact limits the run to this one case, so its report is the only failure block in the
        // output.
        e2e::ExeRun run = fixture({"--exact", row.name});
        EXPECT_EQ(run.code, 101u) << row.name;
        EXPECT_NE(run.out.find("test " + row.name + " ... FAILED\n"), std::string::npos) << run.out;
        std::optional<e2e::ReportedFailure> failure = e2e::reported_failure(run.out, row.name);
        ASSERT_TRUE(failure) << run.out;
        // The report must point at where the check's text begins, not at the case's TESTRUN_CASE.
        const SourcePlace check = place_of(kChecksSource, row.check);
        std::string file = failure->file;  // with the platform's separators
        // Reported paths use the platform's separators. Turning '\\' into '/' lets one ends_with
        // comparison serve Windows too.
        for (char& c : file) c = c == '\\' ? '/' : c;
        EXPECT_TRUE(ends_with(file, kChecksSource)) << failure->file;
        EXPECT_EQ(failure->line, check.line) << row.name;
        EXPECT_EQ(failure->column, check.column) << row.name;
        EXPECT_EQ(failure->message, row.message);
        EXPECT_TRUE(failure->has_note) << run.out;
    }
}

// A short stack trace leaves out the frames of the checks themselves, which
// a full one shows.
TEST(RegisteredE2eTest, AShortTraceLeavesOutTheChecksMachinery) {
    // "1" asks for the short trace, "full" for every frame.
    for (const char* style : {"1", "full"}) {
        e2e::ExeRun run = fixture({"--exact", "texts_differ"}, {{"TESTRUN_BACKTRACE", style}});
        EXPECT_EQ(run.code, 101u);
        const std::size_t trace = run.out.find("stack backtrace:\n");
        ASSERT_NE(trace, std::string::npos) << run.out;
        const std::string frames = run.out.substr(trace);
        const bool full = std::string_view(style) == "full";
        // The check helper's frame shows only in the full trace. run_case's frame is in both,
        // which shows the short trace still has the runner's frames.
        EXPECT_EQ(frames.find("testrun::detail::fail_check_eq(") != std::string::npos, full) << frames;
        EXPECT_NE(frames.find("runner::run_case("), std::string::npos) << frames;
    }
}

// Attributes reach the runner: ignored cases with their reasons, expected
// failures, and the kind, which names the case's class in JUnit.
TEST(RegisteredE2eTest, AttributesDecideHowACaseRunsAndIsReported) {
    // Exit code 101 because some cases in the whole registry fail. The lines are searched one by
    // one, not compared as a block.
    e2e::ExeRun run = fixture({"--test-threads", "1"});
    EXPECT_EQ(run.code, 101u);
    for (std::string_view line : {"test checks_pass ... ok\n",
                                  "test doc_kind_ignored ... ignored, kinds and ignore together\n",
                                  "test ignored_plain ... ignored\n",
                                  "test ignored_with_reason ... ignored, not today\n",
                                  "test panics_as_expected - should panic ... ok\n",
                                  "test panics_at_all - should panic ... ok\n",
                                  "test panics_with_other_text - should panic ... FAILED\n",
                                  "test passes ... ok\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
    }

    // --include-ignored makes doc_kind_ignored run too. The code of 0 means all three named cases
    // pass.
    e2e::ExeRun junit = fixture(
        {"-Zunstable-options", "--format", "junit", "--include-ignored", "--exact", "passes", "integration_kind",
         "doc_kind_ignored"},
        kUnstable);
    EXPECT_EQ(junit.code, 0u) << junit.out;
    // With no kind set, the classname is "crate". Otherwise it is the kind's name.
    for (std::string_view testcase : {R"(<testcase classname="crate" name="passes")",
                                      R"(<testcase classname="integration" name="integration_kind")",
                                      R"(<testcase classname="doc" name="doc_kind_ignored")"}) {
        EXPECT_NE(junit.out.find(testcase), std::string::npos) << testcase << "\nin\n" << junit.out;
    }
}

// A name registered twice stops the program before anything runs, listing
// included, with a report that names both places.
TEST(RegisteredE2eTest, ANameRegisteredTwiceStopsTheProgramNamingBothPlaces) {
    // The expected report names each file's TESTRUN_CASE position, found the same way the runner
    // should report it.
    const SourcePlace one = place_of("selftest/fixtures/duplicate_name_one.cpp", "TESTRUN_CASE(named_twice");
    const SourcePlace two = place_of("selftest/fixtures/duplicate_name_two.cpp", "TESTRUN_CASE(named_twice");
    // With no arguments, with --list, and with a filter that matches neither copy, the duplicate
    // still stops the program. The check comes before listing and filtering.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--list"}, {"--exact", "alone"}}) {
        e2e::ExeRun run = e2e::run_exe("duplicate_name_fixture", args);
        EXPECT_EQ(run.code, 101u);
        EXPECT_EQ(run.out, "");
        const std::string err = e2e::normalise(run.err);
        // normalise has replaced the thread id with <TID>. The report starts with a blank line.
        const std::string head = "\nthread 'main' (<TID>) panicked at ";
        ASSERT_EQ(err.substr(0, head.size()), head) << err;
        // The files as the build named them to the compiler, from the project's root.
        static const std::regex up_to_root("(\\.\\./)+selftest/");
        // The message starts after the first ":\n", which ends the "panicked at" line.
        const std::string message = std::regex_replace(err.substr(err.find(":\n") + 2), up_to_root, "selftest/");
        // Adding 13 (the length of "TESTRUN_CASE(") moves each column from the macro to the
        // duplicated name.
        const std::string expected = "two cases are named `named_twice`: selftest/fixtures/duplicate_name_one.cpp:" +
                                     std::to_string(one.line) + ":" + std::to_string(one.column + 13) +
                                     " and selftest/fixtures/duplicate_name_two.cpp:" + std::to_string(two.line) +
                                     ":" + std::to_string(two.column + 13) + "\n" + std::string(e2e::kBacktraceNote);
        EXPECT_EQ(message, expected);
    }
}

}  // namespace
