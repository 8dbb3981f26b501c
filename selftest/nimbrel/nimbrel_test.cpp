// nimbrel's commands, driven as functions and through the built program.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "nimbrel/alarm_store.hpp"
#include "nimbrel/body_checks.hpp"
#include "nimbrel/commands.hpp"
#include "nimbrel/due_time.hpp"
#include "nimbrel/json_line.hpp"
#include "nimbrel/listed_text.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/nimbrel/nimbrel_run.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// One minute before midnight UTC, so a delay of +1h already lands on the next day
// (2026-12-17T00:59:00Z); FakeWorld reports this as its now.
const nimbrel::TimePoint kNow = sys_days(year(2026) / 12 / 16) + hours(23) + minutes(59);

TEST(DueTimeTest, RelativeAndAbsoluteTimes) {
    // Each row gives either the expected formatted time or the start of the refusal reason, and
    // both are checked as a prefix of what comes back.
    struct Row {
        const char* text;
        const char* due;  // or the start of the reason
    };
    for (Row row : std::vector<Row>{
             {"+1h", "2026-12-17T00:59:00Z"},
             {"+90m", "2026-12-17T01:29:00Z"},
             {"+2d", "2026-12-18T23:59:00Z"},
             {"2027-02-28T08:05Z", "2027-02-28T08:05:00Z"},
             {"2028-02-29T23:59:59Z", "2028-02-29T23:59:59Z"},
             {"+0h", "the delay must be at least one unit"},
             {"+1w", "unknown time unit 'w'"},
             {"+h", "expected +N"},
             {"+-1h", "expected +N"},
             {"+99999999999999d", "the delay is more than 100 years"},
             {"2027-02-29T08:05Z", "no such time"},
             {"2026-12-16T08:00:00Z", "the due time 2026-12-16T08:00:00Z is not in the future"},
             {"tomorrow", "expected +N"},
             {"", "expected +N"},
         }) {
        // Index 0 of the variant is the parsed time and the string is the reason, so shown is the
        // formatted time or the reason and a single prefix check covers both outcomes.
        std::variant<nimbrel::TimePoint, std::string> due = nimbrel::parse_due_time(row.text, kNow);
        std::string shown = std::holds_alternative<std::string>(due) ? std::get<std::string>(due)
                                                                      : nimbrel::format_utc(std::get<0>(due));
        EXPECT_EQ(shown.rfind(row.due, 0), 0u) << row.text << " gave " << shown;
    }
}

TEST(BodyChecksTest, MsysMangledWordsAreRecognised) {
    struct Row {
        const char* word;
        std::optional<std::size_t> root;
    };
    // root is the length of the MSYS install prefix at the start of the word, e.g. "C:/Program
    // Files/Git" is 20 characters and "C:/Users/ann/AppData/Local/Programs/Git" is 39. "Gitlab"
    // shows the prefix must end at a slash or at the end of the word. A prefix anywhere but the
    // start, or a plain slash path, is not recognised.
    for (Row row : std::vector<Row>{
             {"C:/Program Files/Git/gsd-plan-phase 19", 20},
             {"c:/program files/git/usr/bin", 20},
             {"D:/Program Files (x86)/Git/x", 26},
             {"C:/msys64/home/me", 9},
             {"C:/Users/ann/AppData/Local/Programs/Git/etc", 39},
             {"C:/Program Files/Git", 20},
             {"C:/Program Files/Gitlab/x", std::nullopt},
             {"C:/Users/ann/Documents/plan.txt", std::nullopt},
             {"remind me at C:/Program Files/Git/x", std::nullopt},
             {"/gsd-plan-phase 19", std::nullopt},
             {"stdin reminder body", std::nullopt},
         }) {
        EXPECT_EQ(nimbrel::msys_root_length(row.word), row.root) << row.word;
    }
}

TEST(BodyChecksTest, BodiesAndAgentIds) {
    // Only one trailing line end is dropped, CR LF included: "two\r\n\n" keeps its inner "\r\n".
    EXPECT_EQ(nimbrel::normalised_body("reminder from file\n"), "reminder from file");
    EXPECT_EQ(nimbrel::normalised_body("two\r\n\n"), "two\r\n");
    EXPECT_FALSE(nimbrel::body_problem("stdin reminder body"));
    // body_problem returns a reason or nothing; a body of only whitespace counts as empty.
    EXPECT_EQ(nimbrel::body_problem(""), "the body is empty");
    EXPECT_EQ(nimbrel::body_problem(" \t\n"), "the body is empty");
    EXPECT_EQ(nimbrel::body_problem("a\xff"), "the body is not valid UTF-8 text");
    // 65536 bytes is the largest accepted body and 65537 is refused. Agent ids that are empty,
    // hold a space, or are 65 characters long are refused.
    EXPECT_FALSE(nimbrel::body_problem(std::string(65536, 'a')));
    EXPECT_EQ(nimbrel::body_problem(std::string(65537, 'a')), "the body is longer than 65536 bytes");
    EXPECT_FALSE(nimbrel::agent_id_problem("test-id"));
    EXPECT_TRUE(nimbrel::agent_id_problem(""));
    EXPECT_TRUE(nimbrel::agent_id_problem("a b"));
    EXPECT_TRUE(nimbrel::agent_id_problem(std::string(65, 'a')));
}

TEST(JsonLineTest, WhatIsWrittenReadsBack) {
    // The body mixes quote, backslash, tab, NUL, non-ASCII letters, DEL and a line break, so every
    // escaping case must round-trip.
    nimbrel::Alarm alarm{"alarm-1", "test-id", "2027-01-01T00:00:00Z", "2026-12-16T00:00:00Z",
                         "quote \" back \\ tab \t nul " + std::string(1, '\0') + " ünï \x7f line\nbreak"};
    std::string line = nimbrel::encode_alarm(alarm);
    // An encoded alarm must hold no raw line break, since each alarm is one line of the store.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    std::optional<nimbrel::Alarm> back = nimbrel::decode_alarm(line);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->body, alarm.body);
    // A line missing fields or with an unclosed object decodes to nothing.
    EXPECT_FALSE(nimbrel::decode_alarm("{\"id\":\"x\"}"));
    EXPECT_FALSE(nimbrel::decode_alarm("{\"id\":\"x\""));
    // A UTF-16 surrogate pair in a JSON escape must come back as one four-byte UTF-8 character.
    EXPECT_EQ(nimbrel::decode_object(R"({"a":"\ud83d\ude00"})")->front().second, "\xF0\x9F\x98\x80");
}

// A nimbrel whose surroundings are in memory.
struct FakeWorld {
    // Every read of standard input returns this text, whatever size limit is passed.
    std::string stdin_text = "stdin reminder body";
    // append and read_store both capture this, so what is appended is listed back; the FakeWorld
    // must outlive the Surroundings it hands out.
    std::vector<nimbrel::Alarm> stored;
    bool store_fails = false;

    nimbrel::Surroundings surroundings() {
        nimbrel::Surroundings around;
        around.read_stdin = [this](std::size_t) -> platform::Result<std::string> { return stdin_text; };
        around.read_file = [](const fs::path& path, std::size_t) -> platform::Result<std::string> {
            // Only "msg.txt" can be read; any other path fails with errno 2 and carries the path,
            // which new_alarm reports as "os error 2".
            if (path == "msg.txt") return std::string("reminder from file\n");
            return platform::Error::from_errno(2).with_path(path);
        };
        around.now = [] { return kNow; };
        around.new_id = [] { return std::string("alarm-0001"); };
        around.store = fs::path("/spt");
        around.append = [this](const fs::path&, const nimbrel::Alarm& alarm) -> platform::Status {
            // With store_fails set, append fails with errno 28 and stores nothing.
            if (store_fails) return platform::Error::from_errno(28);
            stored.push_back(alarm);
            return {};
        };
        around.read_store = [this](const fs::path&) -> platform::Result<nimbrel::StoredAlarms> {
            return nimbrel::StoredAlarms{stored, {{3, false}}};
        };
        return around;
    }
};

TEST(NewAlarmTest, TheThreeChannelsOfTheBody) {
    FakeWorld world;
    nimbrel::Surroundings around = world.surroundings();
    // With no body arguments, the body comes from standard input.
    nimbrel::CommandOutput from_stdin = nimbrel::new_alarm({"test-id", "+1h"}, around);
    EXPECT_EQ(from_stdin.exit_code, 0);
    EXPECT_EQ(from_stdin.out, "alarm-0001\n");
    EXPECT_EQ(from_stdin.err, "NEW-ALARM-SCHEDULED id=alarm-0001 agent=test-id due=2026-12-17T00:59:00Z\n");
    // The message file path is accepted both as a separate argument and after "=". stored[2] holds
    // the result of the "=" form.
    EXPECT_EQ(nimbrel::new_alarm({"test-id", "+1h", "--message-file", "msg.txt"}, around).exit_code, 0);
    EXPECT_EQ(nimbrel::new_alarm({"test-id", "+1h", "--message-file=msg.txt"}, around).exit_code, 0);
    EXPECT_EQ(nimbrel::new_alarm({"test-id", "+1h", "--", "two", "words"}, around).exit_code, 0);
    ASSERT_EQ(world.stored.size(), 4u);
    EXPECT_EQ(world.stored[0].body, "stdin reminder body");
    EXPECT_EQ(world.stored[1].body, "reminder from file");
    // Words after "--" are joined with one space; created is FakeWorld's now.
    EXPECT_EQ(world.stored[3].body, "two words");
    EXPECT_EQ(world.stored[3].created, "2026-12-16T23:59:00Z");
}

TEST(NewAlarmTest, RefusedRequestsStoreNothing) {
    FakeWorld world;
    // One world is shared by every row below, so the check that stored is empty covers all refused
    // requests at once.
    nimbrel::Surroundings around = world.surroundings();
    struct Row {
        std::vector<std::string> args;
        const char* err_start;
    };
    for (const Row& row : std::vector<Row>{
             {{"test-id", "+1h", "--", "C:/Program Files/Git/gsd-plan-phase 19"},
              "NEW-ALARM-INVALID: MSYS-mangled body: \"C:/Program Files/Git/gsd-plan-phase 19\" is a path that MSYS "
              "argument conversion made out of \"/gsd-plan-phase 19\".\nhint: "},
             {{"test-id", "+1h", "--", "see", "C:/msys64/tmp"}, "NEW-ALARM-INVALID: MSYS-mangled body"},
             {{"test-id"}, "NEW-ALARM-INVALID: an agent id and a due time are required\nusage: "},
             {{"bad id", "+1h"}, "NEW-ALARM-INVALID: the agent id \"bad id\""},
             {{"test-id", "soon"}, "NEW-ALARM-INVALID: bad due time \"soon\": "},
             {{"test-id", "+1h", "--"}, "NEW-ALARM-INVALID: \"--\" must be followed by the body"},
             {{"test-id", "+1h", "--message-file"}, "NEW-ALARM-INVALID: --message-file needs a path"},
             {{"test-id", "+1h", "--message-file", "missing.txt"},
              "NEW-ALARM-INVALID: cannot read the message file \"missing.txt\": os error 2"},
             {{"test-id", "+1h", "--loud"}, "NEW-ALARM-INVALID: unexpected argument '--loud'"},
         }) {
        nimbrel::CommandOutput output = nimbrel::new_alarm(row.args, around);
        EXPECT_EQ(output.exit_code, nimbrel::kExitInvalid) << output.err;
        EXPECT_EQ(output.err.rfind(row.err_start, 0), 0u) << output.err;
    }
    // A body of only a line end normalises to the empty body.
    world.stdin_text = "\n";
    EXPECT_EQ(nimbrel::new_alarm({"test-id", "+1h"}, around).err, "NEW-ALARM-INVALID: the body is empty\n");
    EXPECT_TRUE(world.stored.empty());

    world.stdin_text = "fine";
    // A failure to store is kExitFailed, distinct from kExitInvalid for a bad request.
    world.store_fails = true;
    nimbrel::CommandOutput failed = nimbrel::new_alarm({"test-id", "+1h"}, around);
    EXPECT_EQ(failed.exit_code, nimbrel::kExitFailed);
    EXPECT_EQ(failed.err.rfind("NEW-ALARM-FAILED: cannot store the alarm: os error 28", 0), 0u);
}

// The edges of the rule for <when>: after now, and at most 100 years of
// 365.2425 days (3,155,695,200 seconds) ahead. Now is 2026-12-16T23:59:00Z.
TEST(NewAlarmTest, DueTimesAtTheEdges) {
    // The limit in minutes and hours is the same span: 3,155,695,200 s is 52,594,920 min or
    // 876,582 h, and added to now it gives 2126-12-17T05:59:00Z. 36524 days stop six hours short
    // of that, and 36525 days go past it.
    struct Row {
        const char* when;
        const char* due;  // or nothing when refused
        const char* reason = "";
    };
    for (const Row& row : std::vector<Row>{
             {"2026-12-16T23:59:00Z", nullptr, "the due time 2026-12-16T23:59:00Z is not in the future"},
             {"2026-12-16T23:59:01Z", "2026-12-16T23:59:01Z"},
             {"2126-12-17T05:59:00Z", "2126-12-17T05:59:00Z"},
             {"2126-12-17T05:59:01Z", nullptr, "the due time is more than 100 years away"},
             {"+52594920m", "2126-12-17T05:59:00Z"},
             {"+52594921m", nullptr, "the delay is more than 100 years"},
             {"+876582h", "2126-12-17T05:59:00Z"},
             {"+876583h", nullptr, "the delay is more than 100 years"},
             {"+36524d", "2126-12-16T23:59:00Z"},
             {"+36525d", nullptr, "the delay is more than 100 years"},
         }) {
        // A fresh world per row keeps the id at alarm-0001 and makes the empty-store check apply
        // to that row alone.
        FakeWorld world;
        nimbrel::CommandOutput output = nimbrel::new_alarm({"test-id", row.when}, world.surroundings());
        if (row.due) {
            EXPECT_EQ(output.exit_code, 0) << row.when;
            EXPECT_EQ(output.err, "NEW-ALARM-SCHEDULED id=alarm-0001 agent=test-id due=" + std::string(row.due) + "\n");
        } else {
            EXPECT_EQ(output.exit_code, nimbrel::kExitInvalid) << row.when;
            EXPECT_EQ(output.err,
                      "NEW-ALARM-INVALID: bad due time \"" + std::string(row.when) + "\": " + row.reason + "\n");
            EXPECT_TRUE(world.stored.empty()) << row.when;
        }
    }
}

TEST(ListedTextTest, NothingATerminalActsOnIsShownRaw) {
    struct Row {
        std::string stored;
        std::string shown;
    };
    // Line breaks of each kind become " / ". C0 controls, DEL and two-byte C1 controls are shown
    // as \xNN per byte, while printable UTF-8 such as no-break space, accented letters and emoji
    // stays as it is.
    for (const Row& row : std::vector<Row>{
             {"plain text, tab-free", "plain text, tab-free"},
             {"one\ntwo\r\nthree\rfour", "one / two / three / four"},
             {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
             {std::string("nul \0 tab \t us \x1f del \x7f", 22), "nul \\x00 tab \\x09 us \\x1f del \\x7f"},
             {"c1 csi \xc2\x9b nel \xc2\x85 nbsp \xc2\xa0", "c1 csi \\xc2\\x9b nel \\xc2\\x85 nbsp \xc2\xa0"},
             {"J\xc3\xbcrgen \xe2\x9c\x93 \xf0\x9f\x98\x80 C:\\Users", "J\xc3\xbcrgen \xe2\x9c\x93 \xf0\x9f\x98\x80 C:\\Users"},
             {"bad \xff lone \x80 cut \xe2\x9c end \xf0\x9f", "bad \\xff lone \\x80 cut \\xe2\\x9c end \\xf0\\x9f"},
             {"surrogate \xed\xa0\x80 overlong \xc0\xaf", "surrogate \\xed\\xa0\\x80 overlong \\xc0\\xaf"},
         }) {
        EXPECT_EQ(nimbrel::listed_text(row.stored), row.shown) << row.stored;
    }
}

TEST(ListAlarmsTest, EarliestFirstOnOneLineEach) {
    FakeWorld world;
    // These are stored latest first, and the listing must sort them by due time.
    world.stored = {{"b", "x", "2027-01-02T00:00:00Z", "", "later \x1b[31m"},
                    {"a", "y\a", "2027-01-01T00:00:00Z", "", "one\ntwo"}};
    nimbrel::CommandOutput output = nimbrel::list_alarms({}, world.surroundings());
    // Columns are id, due time, agent and body, separated by two spaces; the agent is escaped like
    // the body.
    EXPECT_EQ(output.out, "a  2027-01-01T00:00:00Z  y\\x07  one / two\nb  2027-01-02T00:00:00Z  x  later \\x1b[31m\n");
    EXPECT_EQ(output.err, "nimbrel: skipping malformed line 3 of the alarm store\n");
    // --agent keeps only the alarms of that agent.
    EXPECT_EQ(nimbrel::list_alarms({"--agent", "x"}, world.surroundings()).out,
              "b  2027-01-02T00:00:00Z  x  later \\x1b[31m\n");
}

using NimbrelRunTest = selftest::NimbrelRun;
using selftest::listed_agents_and_bodies;

// Through the built program with the fixture's home, so accepted bodies pile up in one store
// across rows and are counted at the end.
TEST_F(NimbrelRunTest, BodiesOfUpTo65536BytesAreAccepted) {
    struct Row {
        std::string what;
        std::string body;
        bool accepted;
    };
    const std::string limit(65536, 'a');
    for (const Row& row : std::vector<Row>{
             {"exactly the limit", limit, true},
             {"one byte more", limit + "a", false},
             {"the limit and a line end", limit + "\n", true},
             {"the limit and a CR LF line end", limit + "\r\n", true},
             {"a two-byte letter that crosses the limit", std::string(65535, 'a') + "\xC3\xA9", false},
             {"two-byte letters far past the limit", [] {
                  std::string letters;
                  for (int i = 0; i < 40000; ++i) letters += "\xC3\xA9";
                  return letters;
              }(), false},
         }) {
        intake::CommandResult result = nimbrel({"new-alarm", "test-id", "+1h"}, row.body);
        if (row.accepted) {
            EXPECT_EQ(result.exit_code, 0u) << row.what << ": " << result.stderr_bytes;
            EXPECT_EQ(result.stderr_bytes.rfind("NEW-ALARM-SCHEDULED ", 0), 0u) << row.what;
        } else {
            EXPECT_EQ(result.exit_code, 2u) << row.what;
            EXPECT_EQ(result.stderr_bytes, "NEW-ALARM-INVALID: the body is longer than 65536 bytes\n") << row.what;
        }
    }
    intake::CommandResult listed = nimbrel({"list-alarms"});
    EXPECT_EQ(listed_agents_and_bodies(listed.stdout_bytes),
              (std::vector<std::string>{"test-id  " + limit, "test-id  " + limit, "test-id  " + limit}));
}

TEST_F(NimbrelRunTest, AMessageFileLineEndIsDroppedWholeCrLfToo) {
    struct Row {
        std::string file;
        std::string shown;  // list-alarms shows a line break inside a body as " / "
    };
    for (const Row& row : std::vector<Row>{
             {"reminder from file\r\n", "reminder from file"},
             {"reminder from file\n", "reminder from file"},
             {"two\r\nlines\r\n", "two / lines"},
         }) {
        ASSERT_TRUE(platform::write_file(home() / "msg.txt", row.file).ok());
        intake::CommandResult result =
            nimbrel({"new-alarm", "test-id", "+1h", "--message-file", platform::utf8_of(home() / "msg.txt")});
        EXPECT_EQ(result.exit_code, 0u) << result.stderr_bytes;
        // The store keeps the alarms of earlier rows, so the newest one is expected last.
        std::vector<std::string> shown = listed_agents_and_bodies(nimbrel({"list-alarms"}).stdout_bytes);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "test-id  " + row.shown);
    }
}

TEST_F(NimbrelRunTest, AnEmptySptHomeCountsAsUnset) {
    // An empty SPT_HOME falls back to HOME, so the store goes to home/.spt.
    intake::CommandResult stored =
        nimbrel({"new-alarm", "test-id", "+1h"}, "in the home", platform::EnvOverrides{{"SPT_HOME", ""}});
    EXPECT_EQ(stored.exit_code, 0u) << stored.stderr_bytes;
    EXPECT_TRUE(platform::exists(home() / ".spt" / "alarms.jsonl"));
    // An empty override list leaves SPT_HOME removed and HOME set to the home, so the listing
    // finds that same store.
    intake::CommandResult listed = nimbrel({"list-alarms"}, std::nullopt, platform::EnvOverrides{});
    EXPECT_EQ(listed_agents_and_bodies(listed.stdout_bytes), (std::vector<std::string>{"test-id  in the home"}));

    // With all three variables empty there is nowhere to store, and the request fails with exit
    // code 1.
    intake::CommandResult nowhere =
        nimbrel({"new-alarm", "test-id", "+1h"}, "lost",
                platform::EnvOverrides{{"SPT_HOME", ""}, {"HOME", ""}, {"USERPROFILE", ""}});
    EXPECT_EQ(nowhere.exit_code, 1u);
    EXPECT_EQ(nowhere.stderr_bytes, "NEW-ALARM-FAILED: none of SPT_HOME, HOME and USERPROFILE is set\n");
}

TEST_F(NimbrelRunTest, BlankLinesInTheStoreAreSkippedAndOtherUnreadableLinesReported) {
    EXPECT_EQ(nimbrel({"new-alarm", "test-id", "+1h"}, "first").exit_code, 0u);
    ASSERT_TRUE(platform::append_durably(home() / "spt" / "alarms.jsonl", "\nnot an alarm\n").ok());
    EXPECT_EQ(nimbrel({"new-alarm", "test-id", "+2h"}, "second").exit_code, 0u);
    intake::CommandResult listed = nimbrel({"list-alarms"});
    EXPECT_EQ(listed.exit_code, 0u);
    // Only the junk line is reported; the blank line is passed over without a warning.
    EXPECT_EQ(listed.stderr_bytes, "nimbrel: skipping malformed line 3 of the alarm store\n");
    EXPECT_EQ(listed_agents_and_bodies(listed.stdout_bytes),
              (std::vector<std::string>{"test-id  first", "test-id  second"}));
}

TEST(NimbrelProgramTest, ParallelRequestsEachLeaveOneWholeLine) {
    intake::TempDirHandle home = std::move(intake::make_temp_dir()).value();
    // The store directory is two levels below a home that does not have it yet, so concurrent
    // requests must each be able to create it.
    fs::path spt = home.path() / "spt" / "created-on-demand";
    std::vector<std::thread> requests;
    std::atomic<int> failures{0};
    for (int i = 0; i < 12; ++i) {
        requests.emplace_back([&, i] {
            intake::CommandSpec command(selftest::built_program("nimbrel"), {"new-alarm", "agent", "+1h"});
            // Bodies of a few thousand bytes make any interleaving of concurrent appends show up
            // as broken or skipped lines.
            command.set_env("SPT_HOME", platform::utf8_of(spt)).set_stdin("body " + std::to_string(i) + " " + std::string(3000, 'x'));
            platform::Result<intake::CommandResult> result = intake::run_command(command);
            // The counter is atomic because every thread may bump it.
            if (!result || result->exit_code != 0) ++failures;
        });
    }
    for (std::thread& request : requests) request.join();
    EXPECT_EQ(failures.load(), 0);
    // Reading the store directly must find all 12 alarms with no skipped lines.
    platform::Result<nimbrel::StoredAlarms> stored = nimbrel::read_alarms(spt);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->alarms.size(), 12u);
    EXPECT_TRUE(stored->skipped_lines.empty());

    intake::CommandSpec list(selftest::built_program("nimbrel"), {"list-alarms"});
    list.set_env("SPT_HOME", platform::utf8_of(spt));
    platform::Result<intake::CommandResult> listed = intake::run_command(list);
    // The listing shows one line per alarm.
    EXPECT_EQ(std::count(listed->stdout_bytes.begin(), listed->stdout_bytes.end(), '\n'), 12);
}

}  // namespace
