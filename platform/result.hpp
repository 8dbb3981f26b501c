// Errors as values at the operating-system boundary.
//
// Every platform operation that can fail returns a Result<T>: either the value
// or an Error. The caller decides what an error means (a case failure, an I/O
// error of a report, a fatal runner error); nothing in this layer throws.
#pragma once

#include <cassert>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace platform {

struct Error {
    std::error_code code;
    // Replaces the system's message when not empty ("too many temporary files exist").
    std::string message;
    // The path the failed operation was working on, when there is one.
    std::optional<std::filesystem::path> path;

    static Error from_errno(int errno_value);
    static Error from_code(std::error_code code);
    Error with_path(std::filesystem::path p) const&;
    Error with_path(std::filesystem::path p) &&;

    // The error's debug description: numeric code, kind, message, and path.
    // Example: os error 17 (AlreadyExists): File exists; path: "/tmp/.tmpAbC123"
    std::string describe() const;
};

// The kind word of an error code, portable across operating systems
// ("NotFound", "AlreadyExists", "AddrInUse", "Other", ...).
std::string_view error_kind_name(std::error_code code);


template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const& { assert(!ok()); return std::get<1>(state_); }
    Error&& error() && { assert(!ok()); return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const Error& error() const& { assert(!ok()); return *error_; }
    Error&& error() && { assert(!ok()); return std::move(*error_); }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace platform
