// How the way a body ended becomes the case's outcome.
#include <gtest/gtest.h>

#include "runner/run/outcome_rules.hpp"

namespace {

using runner::ShouldPanic;

// Builds an Integration entry with the given expectation, a fixed start at 42:4 and the given
// source path. The "did not panic" messages below quote that path and position as path:42:4, and
// an empty path drops the location altogether. The Integration kind is what gives the time-check
// test its one-second critical limit.
runner::TestEntry entry_expecting(ShouldPanic expect, std::string_view source_path = "tests\\new_alarm_intake.cpp") {
    runner::TestEntry entry;
    entry.name = "case";
    entry.should_panic = expect;
    entry.source_path = source_path;
    entry.start_line = 42;
    entry.start_col = 4;
    entry.test_kind = runner::TestKind::Integration;
    return entry;
}

// Turns an outcome into text so that a mismatch prints readably. Only FailedWithMessage carries
// its message along. Any other alternative reads "other", which no row expects, so an unlisted
// outcome fails the comparison instead of passing unnoticed.
std::string describe(const runner::CaseOutcome& outcome) {
    if (std::holds_alternative<runner::Passed>(outcome)) return "Passed";
    if (std::holds_alternative<runner::Failed>(outcome)) return "Failed";
    if (std::holds_alternative<runner::TimeLimitExceeded>(outcome)) return "TimeLimitExceeded";
    if (const auto* with = std::get_if<runner::FailedWithMessage>(&outcome)) return "FailedWithMessage: " + with->message;
    return "other";
}

// The table's rules are as follows. With no expectation, a pass passes and any failure fails. With
// yes(), any failure passes, even one without a string message. With expected text, the message
// must contain it: "a big boom" contains "boom" and passes, while "bang" does not. A failure with
// no message fails and names its type. A pass is a failure whenever a panic was expected.
TEST(OutcomeRulesTest, ShouldPanicTable) {
    const runner::BodyEnd pass = runner::BodyPassed{};
    const runner::BodyEnd bang = runner::BodyFailed{"bang", "runner::CaseFailure"};
    const runner::BodyEnd big_boom = runner::BodyFailed{"a big boom", "runner::CaseFailure"};
    // No message at all, only a type name: this is the case a text expectation cannot be checked
    // against.
    const runner::BodyEnd foreign = runner::BodyFailed{std::nullopt, "std::runtime_error"};
    struct Row {
        ShouldPanic expect;
        runner::BodyEnd end;
        std::string outcome;
    };
    for (const Row& row : std::vector<Row>{
             {ShouldPanic::no(), pass, "Passed"},
             {ShouldPanic::no(), bang, "Failed"},
             {ShouldPanic::no(), foreign, "Failed"},
             {ShouldPanic::yes(), bang, "Passed"},
             {ShouldPanic::yes(), foreign, "Passed"},
             {ShouldPanic::with_expected("boom"), big_boom, "Passed"},
             {ShouldPanic::with_expected("boom"), bang,
              "FailedWithMessage: panic did not contain expected string\n      panic message: \"bang\"\n expected "
              "substring: \"boom\""},
             {ShouldPanic::with_expected("boom"), foreign,
              "FailedWithMessage: expected panic with string value,\n found non-string value: `std::runtime_error`\n"
              "     expected substring: \"boom\""},
             {ShouldPanic::yes(), pass, "FailedWithMessage: test did not panic as expected at tests\\new_alarm_intake.cpp:42:4"},
             {ShouldPanic::with_expected("boom"), pass,
              "FailedWithMessage: test did not panic as expected at tests\\new_alarm_intake.cpp:42:4"},
         }) {
        EXPECT_EQ(describe(runner::settle_outcome(entry_expecting(row.expect), row.end)), row.outcome);
    }
    // With an empty source path, the message stops after "as expected", with no " at ..." part.
    EXPECT_EQ(describe(runner::settle_outcome(entry_expecting(ShouldPanic::yes(), ""), pass)),
              "FailedWithMessage: test did not panic as expected");
}

TEST(OutcomeRulesTest, QuotedForm) {
    EXPECT_EQ(runner::quoted("plain"), "\"plain\"");
    // The length 13 is given because the embedded NUL would otherwise end the literal at "f".
    EXPECT_EQ(runner::quoted(std::string("a\\b\"c\td\re\nf\0g", 13)), "\"a\\\\b\\\"c\\td\\re\\nf\\0g\"");
    EXPECT_EQ(runner::quoted("\x01\x1b\x7f ünï"), "\"\\u{1}\\u{1b}\\u{7f} ünï\"");
    EXPECT_EQ(runner::quoted("bad\xff"), "\"bad\xEF\xBF\xBD\"");
}

// The limit is inclusive: exactly 1 s with fail_on_critical set is over, while 999 ms is not. A
// Failed outcome is never replaced. A default TimingOptions, no options at all, or an unknown
// duration each leave Passed as it is.
TEST(OutcomeRulesTest, OnlyAPassAtOrPastTheCriticalTimeTurnsIntoTimeLimitExceeded) {
    using namespace std::chrono_literals;
    runner::TimingOptions ensure;
    ensure.fail_on_critical = true;
    runner::TimingOptions report_only;
    runner::TestEntry entry = entry_expecting(ShouldPanic::no());  // Integration: critical 1 s
    EXPECT_EQ(describe(runner::apply_time_check(runner::Passed{}, entry, ensure, 1s)), "TimeLimitExceeded");
    EXPECT_EQ(describe(runner::apply_time_check(runner::Passed{}, entry, ensure, 999ms)), "Passed");
    EXPECT_EQ(describe(runner::apply_time_check(runner::Failed{}, entry, ensure, 5s)), "Failed");
    EXPECT_EQ(describe(runner::apply_time_check(runner::Passed{}, entry, report_only, 5s)), "Passed");
    EXPECT_EQ(describe(runner::apply_time_check(runner::Passed{}, entry, std::nullopt, 5s)), "Passed");
    EXPECT_EQ(describe(runner::apply_time_check(runner::Passed{}, entry, ensure, std::nullopt)), "Passed");
}

}  // namespace
