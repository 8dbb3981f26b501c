// value_text: a value as a failing check shows it, written so that it can
// be read again.
//
// Texts are quoted and escaped, so that blanks, tabs, quotes and control
// characters show ("\thello\t", "\u{1b}"; bytes that are not UTF-8 as
// \xNN); a char is quoted with single quotes; booleans, numbers and
// pointers read as in C++; an optional shows its value or std::nullopt, a
// pair (a, b), a range [a, b]. Any other type with an operator<< shows
// through it, and a type without one as "(no text form)".
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace testrun {

std::string quoted_text(std::string_view text);
std::string quoted_char(char c);

namespace detail {

std::string signed_text(long long value);
std::string unsigned_text(unsigned long long value);
std::string floating_text(float value);
std::string floating_text(double value);
std::string floating_text(long double value);
std::string pointer_text(const void* pointer);

using StreamInto = void (*)(std::ostream& stream, const void* value);
std::string streamed_text(StreamInto stream_into, const void* value);

template <class T>
void stream_into(std::ostream& stream, const void* value) {
    stream << *static_cast<const T*>(value);
}

template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, std::nullptr_t>;

template <class T>
concept Streamable = requires(std::ostream& stream, const T& value) { stream << value; };

template <class T>
concept Range = requires(const T& value) {
    value.begin();
    value.end();
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

}  // namespace detail

template <class T>
std::string value_text(const T& value) {
    using namespace detail;
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return "nullptr";
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char>) {
        return quoted_char(value);
    } else if constexpr (std::is_pointer_v<T> && TextLike<T>) {
        return value == nullptr ? std::string("nullptr") : quoted_text(value);
    } else if constexpr (TextLike<T>) {
        return quoted_text(value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return signed_text(value);
    } else if constexpr (std::is_integral_v<T>) {
        return unsigned_text(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return floating_text(value);
    } else if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>) {
        return pointer_text(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? value_text(*value) : std::string("std::nullopt");
    } else if constexpr (IsPair<T>::value) {
        return "(" + value_text(value.first) + ", " + value_text(value.second) + ")";
    } else if constexpr (Streamable<T>) {
        return streamed_text(&stream_into<T>, &value);
    } else if constexpr (std::is_enum_v<T>) {
        return value_text(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (Range<T>) {
        std::string text = "[";
        const char* separator = "";
        for (const auto& item : value) {
            text += separator;
            text += value_text(item);
            separator = ", ";
        }
        return text + "]";
    } else {
        return "(no text form)";
    }
}

}  // namespace testrun
