// Listings of the intake suite, and which cases filters and modes select in
// a listing and in a run.
#include <gtest/gtest.h>

#include <sstream>

#include "selftest/e2e/exe_run.hpp"
#include "selftest/e2e/golden.hpp"
#include "selftest/machine/json_check.hpp"

namespace {

const platform::EnvOverrides kUnstable{{"TESTRUN_ALLOW_UNSTABLE", "1"}};

// Each listed case is one line of the form "<name>: test"; the three names are the intake suite's
// cases.
const std::string kMessageFile = "message_file_body_accepted: test\n";
const std::string kPositional = "positional_mangled_body_rejected: test\n";
const std::string kStdin = "stdin_body_accepted: test\n";
// The cases in the suite's own order, which a listing keeps whatever order the filters come in:
// the row filtering by "stdin" and then "positional" still lists positional first.
const std::string kAll = kMessageFile + kPositional + kStdin;
// The summary line alone, with no blank line before it: a listing that shows cases separates them
// from the count with an empty line, and one that shows none does not.
const std::string kNone = "0 tests, 0 benchmarks\n";

using e2e::intake;

// Brackets around each argument keep an empty argument visible in a failure message, so {"--list",
// ""} prints as "[--list][]".
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += "[" + arg + "]";
    return text;
}

// Splits on line feeds and gives each piece its "\n" back, including a last line that had none;
// empty text gives no lines, and text ending in "\n" gives no empty last element.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line + "\n");
    return lines;
}

TEST(ListingE2eTest, WhatAListingShows) {
    struct Row {
        std::vector<std::string> args;
        std::string out;
        // Rows that name no environment run with no overrides.
        platform::EnvOverrides env = {};
    };
    // Without --exact a filter matches as a substring and several filters select the union. An
    // empty filter or an empty --skip therefore matches every name: "--skip=" hides all three
    // cases, and with --exact it hides none. -q drops the blank line and the count, so a quiet
    // listing of nothing is empty.
    const std::vector<Row> rows{
        {{"--list"}, kAll + "\n3 tests, 0 benchmarks\n"},
        {{"-q", "--list"}, kAll},
        {{"-q", "--list", "--exact", "stdin"}, ""},
        {{"--list", "body_accepted"}, kMessageFile + kStdin + "\n2 tests, 0 benchmarks\n"},
        {{"--list", "stdin", "positional"}, kPositional + kStdin + "\n2 tests, 0 benchmarks\n"},
        {{"--list", "--exact", "stdin"}, kNone},
        {{"--list", "--exact", "stdin_body_accepted"}, kStdin + "\n1 test, 0 benchmarks\n"},
        {{"--list", "--skip", "body"}, kNone},
        {{"--list", "--skip="}, kNone},
        {{"--list", "--exact", "--skip="}, kAll + "\n3 tests, 0 benchmarks\n"},
        {{"--list", ""}, kAll + "\n3 tests, 0 benchmarks\n"},
        {{"--list", "--ignored"}, kNone},
        {{"--list", "--include-ignored", "--bench"}, kAll + "\n3 tests, 0 benchmarks\n"},
        // A listing is never shuffled, and junit lists like pretty.
        {{"-Zunstable-options", "--list", "--shuffle-seed", "1"}, kAll + "\n3 tests, 0 benchmarks\n", kUnstable},
        {{"-Zunstable-options", "--list", "--shuffle"}, kAll + "\n3 tests, 0 benchmarks\n", kUnstable},
        {{"-Zunstable-options", "--list", "--format", "junit"}, kAll + "\n3 tests, 0 benchmarks\n", kUnstable},
        // A listing never uses colour.
        {{"--list", "--color", "always"}, kAll + "\n3 tests, 0 benchmarks\n", {{"TERM", "xterm"}}},
    };
    for (const Row& row : rows) {
        e2e::ExeRun run = intake(row.args, row.env);
        // Each expectation carries the row's arguments, because one test checks every row and a
        // failure must say which row it came from.
        EXPECT_EQ(run.code, 0u) << joined(row.args);
        EXPECT_EQ(run.out, row.out) << joined(row.args);
        EXPECT_EQ(run.err, "") << joined(row.args);
    }
}

TEST(ListingE2eTest, WhatARunSelects) {
    struct Row {
        std::vector<std::string> args;
        std::string out;  // normalised
    };
    // The counts end with the filtered-out number, so the three numbers that matter always add up
    // to the suite's 3: one case run gives "1 passed ... 2 filtered out". The finishing time is
    // compared as <T>, the form normalise gives it.
    auto summary = [](std::string counts) {
        return "\ntest result: ok. " + counts + " filtered out; finished in <T>s\n\n";
    };
    // Rows that run two cases pass "--test-threads 1" so that the result lines come in a fixed
    // order. --bench alone reports every case as ignored and filters none out. Adding --test runs
    // the selected case as a test again.
    const std::vector<Row> rows{
        // "--list" after "--" is a filter that matches nothing.
        {{"--", "--list"}, "\nrunning 0 tests\n" + summary("0 passed; 0 failed; 0 ignored; 0 measured; 3")},
        {{"--exact", "stdin"}, "\nrunning 0 tests\n" + summary("0 passed; 0 failed; 0 ignored; 0 measured; 3")},
        {{"stdin_body_accepted"},
         "\nrunning 1 test\ntest stdin_body_accepted ... ok\n" + summary("1 passed; 0 failed; 0 ignored; 0 measured; 2")},
        {{"body_accepted", "--test-threads", "1"},
         "\nrunning 2 tests\ntest message_file_body_accepted ... ok\ntest stdin_body_accepted ... ok\n" +
             summary("2 passed; 0 failed; 0 ignored; 0 measured; 1")},
        {{"stdin", "positional", "--test-threads", "1"},
         "\nrunning 2 tests\ntest positional_mangled_body_rejected ... ok\ntest stdin_body_accepted ... ok\n" +
             summary("2 passed; 0 failed; 0 ignored; 0 measured; 1")},
        {{"--bench", "--test-threads", "1"},
         "\nrunning 3 tests\ntest message_file_body_accepted ... ignored\ntest positional_mangled_body_rejected ... "
         "ignored\ntest stdin_body_accepted ... ignored\n" +
             summary("0 passed; 0 failed; 3 ignored; 0 measured; 0")},
        {{"--bench", "--test", "--exact", "stdin_body_accepted"},
         "\nrunning 1 test\ntest stdin_body_accepted ... ok\n" + summary("1 passed; 0 failed; 0 ignored; 0 measured; 2")},
    };
    for (const Row& row : rows) {
        e2e::ExeRun run = intake(row.args);
        EXPECT_EQ(run.code, 0u) << joined(row.args);
        // Only stdout is normalised; stderr must be empty as it stands.
        EXPECT_EQ(e2e::normalise(run.out), row.out) << joined(row.args);
        EXPECT_EQ(run.err, "") << joined(row.args);
    }
}

// The registry of every kind of case holds 18 entries: one benchmark, and
// three ignored entries (ignored_plain, ignored_with_message, terminates).
TEST(ListingE2eTest, TheJsonListingCountsBenchmarksAndIgnoredEntries) {
    struct Row {
        std::vector<std::string> args;
        // The members that the completed line must carry after its type and event, written exactly
        // as they appear.
        std::string counts;
    };
    // The exact filter keeps two tests and the benchmark bench_sum, and only ignored_plain among
    // them is ignored, which gives 2 + 1 = 3 with 1 ignored.
    for (const Row& row : std::vector<Row>{
             {{}, "\"tests\": 17, \"benchmarks\": 1, \"total\": 18, \"ignored\": 3"},
             {{"--exact", "ignored_plain", "passes", "bench_sum"},
              "\"tests\": 2, \"benchmarks\": 1, \"total\": 3, \"ignored\": 1"},
             // Both modes that run ignored entries clear the flag on what they list.
             {{"--include-ignored"}, "\"tests\": 17, \"benchmarks\": 1, \"total\": 18, \"ignored\": 0"},
             {{"--ignored"}, "\"tests\": 3, \"benchmarks\": 0, \"total\": 3, \"ignored\": 0"},
         }) {
        // Each row's arguments come after --list, where they act as filters and modes of the
        // listing.
        std::vector<std::string> args{"-Zunstable-options", "--format", "json", "--list"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        // The registry fixture, not the intake suite, because only it has benchmarks and ignored
        // entries to count.
        e2e::ExeRun run = e2e::run_exe("registry_fixture", args, kUnstable);
        EXPECT_EQ(run.code, 0u) << joined(args);
        const std::vector<std::string> lines = lines_of(run.out);
        // Assertion, not expectation: lines.back() on an empty vector must never be reached.
        ASSERT_FALSE(lines.empty()) << joined(args);
        EXPECT_EQ(lines.back(), "{ \"type\": \"suite\", \"event\": \"completed\", " + row.counts + " }\n") << joined(args);
    }
}

// Each discovered entry points at its case function's name in the suite's
// source: the name itself, on one line, where "void <name>(" defines it.
TEST(ListingE2eTest, TheJsonListingPointsAtEachCaseFunction) {
    e2e::ExeRun run = intake({"-Zunstable-options", "--format", "json", "--list"}, kUnstable);
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    // One discovery line, one discovered line per case, and the completed line.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines.front(), "{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
    EXPECT_EQ(lines.back(),
              "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 3, \"benchmarks\": 0, \"total\": 3, "
              "\"ignored\": 0 }\n");

    const std::vector<std::string> source = e2e::intake_source_lines();
    // Compared as an ordered list, so the members' order is checked as well as their presence.
    const std::vector<std::string> keys{"type",       "event",     "name",     "ignore",  "ignore_message",
                                        "source_path", "start_line", "start_col", "end_line", "end_col"};
    const std::vector<std::string> names{"message_file_body_accepted", "positional_mangled_body_rejected",
                                         "stdin_body_accepted"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Offset by one to step over the discovery line; entries come in the suite's order, as in
        // the names below.
        const std::string& line = lines[i + 1];
        const std::string& name = names[i];
        std::optional<selftest::JsonValue> entry = selftest::parse_json_line(line);
        ASSERT_TRUE(entry.has_value()) << line;
        EXPECT_EQ(entry->keys, keys);
        EXPECT_EQ(entry->member("type")->text, "test");
        EXPECT_EQ(entry->member("event")->text, "discovered");
        EXPECT_EQ(entry->member("name")->text, name);
        EXPECT_EQ(entry->member("ignore")->kind, selftest::JsonValue::Kind::Boolean);
        EXPECT_FALSE(entry->member("ignore")->boolean);
        EXPECT_EQ(entry->member("ignore_message")->text, "");
        // Checked on the raw line: the path uses a backslash separator, which the JSON text writes
        // doubled.
        EXPECT_NE(line.find("\"source_path\": \"tests\\\\new_alarm_intake.cpp\""), std::string::npos) << line;

        // The positions arrive as the text of JSON numbers and are parsed here.
        const std::uint64_t start_line = std::stoull(entry->member("start_line")->text);
        const std::uint64_t start_col = std::stoull(entry->member("start_col")->text);
        EXPECT_EQ(std::stoull(entry->member("end_line")->text), start_line) << name;
        // The span covers the name alone on one line, with the end column just past its last
        // character: a 19-character name such as stdin_body_accepted starting at column 6 ends at
        // 25.
        EXPECT_EQ(std::stoull(entry->member("end_col")->text), start_col + name.size()) << name;
        // Lines and columns count from 1; both bounds are checked before indexing so a bad
        // position fails the test instead of reading out of range.
        ASSERT_TRUE(start_line >= 1 && start_line <= source.size()) << name;
        const std::string& defined = source[start_line - 1];
        ASSERT_GE(start_col, 1u);
        // The name must be followed directly by "(", so the span cannot point at a mere mention of
        // the name.
        EXPECT_EQ(defined.substr(start_col - 1, name.size() + 1), name + "(") << defined;
        // "void " is 5 characters, so the definition starts 5 columns before the name: a name at
        // column 6 means a definition at the line's start, at index 0.
        EXPECT_EQ(defined.find("void " + name + "("), start_col - 1 - 5) << defined;
    }
}

}  // namespace
