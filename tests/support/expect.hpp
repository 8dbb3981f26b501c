// The unexpected-error failure: a case stops when an operation it relies on
// returns an error.
#pragma once

#include <source_location>
#include <string>
#include <utility>

#include "platform/result.hpp"
#include "runner/capture/failure.hpp"

namespace intake {

inline constexpr std::string_view kUnexpectedError = "an operation returned an error: ";

[[noreturn]] inline void fail_with_unexpected_error(const std::string& description,
                                                    std::source_location where = std::source_location::current()) {
    runner::raise_case_failure(std::string(kUnexpectedError) + description, where);
}

// The value of a successful result; any error fails the calling case.
template <class T>
T expect_ok(platform::Result<T>&& result, std::source_location where = std::source_location::current()) {
    if (!result) fail_with_unexpected_error(result.error().describe(), where);
    return std::move(result).value();
}

inline void expect_ok(platform::Status&& status, std::source_location where = std::source_location::current()) {
    if (!status) fail_with_unexpected_error(status.error().describe(), where);
}

}  // namespace intake
