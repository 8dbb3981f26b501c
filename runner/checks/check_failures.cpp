// How failing checks fail a case: each builds its message and raises the
// case failure at the check's own position.
#include <testrun/detail/checks.hpp>

#include "runner/capture/failure.hpp"

namespace testrun {

namespace {

// Prefix of every check failure message, as in "check failed: a == b".
constexpr std::string_view kCheckFailed = "check failed: ";

}  // namespace

void fail(std::string message, std::source_location where) { runner::raise_case_failure(std::move(message), where); }

void fail_with_unexpected_error(std::string_view description, std::source_location where) {
    // The description follows kUnexpectedError directly, with no separator added here.
    runner::raise_case_failure(std::string(kUnexpectedError) + std::string(description), where);
}

namespace detail {

void fail_check(std::string_view expression, std::source_location where) {
    runner::raise_case_failure(std::string(kCheckFailed) + std::string(expression), where);
}

// With expressions a and b holding 1 and 2, the message reads "check failed: a == b", then "
// left: 1" and " right: 2" on lines of their own, the padding lining up the colons.
void fail_check_eq(std::string_view left_expression, std::string_view right_expression, const std::string& left,
                   const std::string& right, std::source_location where) {
    std::string message(kCheckFailed);
    message += left_expression;
    message += " == ";
    message += right_expression;
    message += "\n  left: " + left;
    message += "\n right: " + right;
    runner::raise_case_failure(std::move(message), where);
}

// The error text follows " returned an error: " as given, with nothing escaped.
void fail_check_ok(std::string_view expression, const std::string& error, std::source_location where) {
    runner::raise_case_failure(std::string(kCheckFailed) + std::string(expression) + " returned an error: " + error,
                               where);
}

}  // namespace detail

}  // namespace testrun
