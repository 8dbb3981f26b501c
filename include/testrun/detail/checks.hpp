// Checks. A failing check ends the case at once: the runner writes its
// failure report (the position of the check and the message below) into the
// case's captured output, and the case fails.
//
//   TESTRUN_CHECK(cond)          check failed: <cond>
//   TESTRUN_CHECK_EQ(a, b)       check failed: <a> == <b>        (C strings compare as texts)
//                                  left: <value of a>
//                                 right: <value of b>
//   TESTRUN_CHECK_OK(result)     check failed: <result> returned an error: <the error>
//
// TESTRUN_CHECK_OK takes a Result-style value: one that converts to bool
// (true on success) and holds an error() otherwise; it yields the value, if
// the type has one. Values are shown by testrun::value_text; an error by its
// describe() or message() when it has one.
#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "value_text.hpp"

namespace testrun {

// Fails the calling case with a message of your own.
[[noreturn]] void fail(std::string message, std::source_location where = std::source_location::current());

// The lead-in of the unexpected-error failure, which expect_ok raises.
inline constexpr std::string_view kUnexpectedError = "an operation returned an error: ";

// Fails the calling case with the unexpected-error failure: the lead-in and
// the description.
[[noreturn]] void fail_with_unexpected_error(std::string_view description,
                                             std::source_location where = std::source_location::current());

namespace detail {

[[noreturn]] void fail_check(std::string_view expression, std::source_location where);
[[noreturn]] void fail_check_eq(std::string_view left_expression, std::string_view right_expression,
                                const std::string& left, const std::string& right, std::source_location where);
[[noreturn]] void fail_check_ok(std::string_view expression, const std::string& error, std::source_location where);

template <class T>
concept PlainInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                       !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                       !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

// A C string: a char pointer, or a char array that decays to one.
template <class T>
concept CharPointer = std::is_pointer_v<std::decay_t<T>> && TextLike<std::decay_t<T>>;

// Integers of mixed signedness compare by value (-1 is not SIZE_MAX); two C
// strings compare by their texts, not by where they are.
template <class A, class B>
bool values_equal(const A& left, const B& right) {
    if constexpr (PlainInteger<A> && PlainInteger<B>) {
        return std::cmp_equal(left, right);
    } else if constexpr (CharPointer<A> && CharPointer<B>) {
        const char* left_text = left;
        const char* right_text = right;
        if (left_text == nullptr || right_text == nullptr) return left_text == right_text;
        return std::string_view(left_text) == std::string_view(right_text);
    } else {
        return left == right;
    }
}

template <class A, class B>
void check_eq(const A& left, const B& right, std::string_view left_expression, std::string_view right_expression,
              std::source_location where) {
    if (!values_equal(left, right)) {
        fail_check_eq(left_expression, right_expression, value_text(left), value_text(right), where);
    }
}

template <class R>
std::string error_text(const R& result) {
    const auto& error = result.error();
    if constexpr (requires { error.describe(); }) {
        return std::string(error.describe());
    } else if constexpr (requires { error.message(); }) {
        return std::string(error.message());
    } else {
        return value_text(error);
    }
}

template <class R>
concept ResultLike = requires(const R& result) {
    static_cast<bool>(result);
    result.error();
};

// The value of a successful result (nothing when it holds none).
template <class R>
decltype(auto) value_of(R&& result) {
    if constexpr (requires { std::forward<R>(result).value(); }) {
        return std::forward<R>(result).value();
    }
}

template <ResultLike R>
auto check_ok(R&& result, std::string_view expression, std::source_location where) {
    if (!static_cast<bool>(result)) fail_check_ok(expression, error_text(result), where);
    return value_of(std::forward<R>(result));
}

}  // namespace detail

// The value of a successful Result-style value; an error fails the calling
// case with the unexpected-error failure, at the caller's position.
template <detail::ResultLike R>
auto expect_ok(R&& result, std::source_location where = std::source_location::current()) {
    if (!static_cast<bool>(result)) fail_with_unexpected_error(detail::error_text(result), where);
    return detail::value_of(std::forward<R>(result));
}

}  // namespace testrun

// TESTRUN_CHECK and TESTRUN_CHECK_OK take one expression that may hold
// commas outside parentheses; TESTRUN_CHECK_EQ's operands may not.
#define TESTRUN_CHECK(...)                                   \
    (static_cast<bool>(__VA_ARGS__) ? void()                 \
                                    : ::testrun::detail::fail_check(#__VA_ARGS__, ::std::source_location::current()))

#define TESTRUN_CHECK_EQ(a, b) ::testrun::detail::check_eq((a), (b), #a, #b, ::std::source_location::current())

#define TESTRUN_CHECK_OK(...) \
    ::testrun::detail::check_ok((__VA_ARGS__), #__VA_ARGS__, ::std::source_location::current())
