/*
 * Builds and prints the layer's Error values. from_errno and from_code wrap a code with no message
 * or path; with_path attaches a path. describe maps the code to a kind name through a fixed table
 * and appends any path as UTF-8.
 */
#include "platform/result.hpp"

#include <array>
#include <cerrno>
#include <utility>

#include "platform/path_text.hpp"

namespace platform {

Error Error::from_errno(int errno_value) {
    // errno values are generic codes everywhere; on Windows the system category
    // means Win32 error codes.
    return Error{std::error_code(errno_value, std::generic_category()), {}, {}};
}

Error Error::from_code(std::error_code code) { return Error{code, {}, {}}; }

Error Error::with_path(std::filesystem::path p) const& {
    Error copy = *this;
    copy.path = std::move(p);
    return copy;
}

// The rvalue form moves the error out, so a chain such as Error::from_errno(e).with_path(p) makes
// no copy.
Error Error::with_path(std::filesystem::path p) && {
    path = std::move(p);
    return std::move(*this);
}

std::string_view error_kind_name(std::error_code code) {
    struct KindName {
        std::errc condition;
        std::string_view name;
    };
    static constexpr std::array<KindName, 22> kinds{{
        {std::errc::no_such_file_or_directory, "NotFound"},
        {std::errc::permission_denied, "PermissionDenied"},
        {std::errc::operation_not_permitted, "PermissionDenied"},
        {std::errc::file_exists, "AlreadyExists"},
        {std::errc::address_in_use, "AddrInUse"},
        {std::errc::resource_unavailable_try_again, "WouldBlock"},
        {std::errc::broken_pipe, "BrokenPipe"},
        {std::errc::invalid_argument, "InvalidInput"},
        {std::errc::interrupted, "Interrupted"},
        {std::errc::not_a_directory, "NotADirectory"},
        {std::errc::is_a_directory, "IsADirectory"},
        {std::errc::directory_not_empty, "DirectoryNotEmpty"},
        {std::errc::no_space_on_device, "StorageFull"},
        {std::errc::not_enough_memory, "OutOfMemory"},
        {std::errc::timed_out, "TimedOut"},
        {std::errc::read_only_file_system, "ReadOnlyFilesystem"},
        {std::errc::too_many_files_open, "Uncategorized"},
        {std::errc::filename_too_long, "InvalidFilename"},
        {std::errc::executable_format_error, "ExecutableFormat"},
        {std::errc::function_not_supported, "Unsupported"},
        {std::errc::not_supported, "Unsupported"},
        {std::errc::io_error, "Other"},
    }};
    // Only system and generic codes are matched: a code of another category could share a value
    // while meaning something else.
    if (code.category() == std::system_category() || code.category() == std::generic_category()) {
        for (const KindName& kind : kinds) {
            // Compares through error conditions, so an equivalent system-category code matches
            // too; the first matching entry in table order wins.
            if (code == kind.condition) return kind.name;
        }
    }
    return "Other";
}

std::string Error::describe() const {
    std::string text;
    // Without a message, a code of value v reads "os error v (Kind): " followed by the system's
    // text for it; with one, only the kind and message appear.
    if (message.empty()) {
        text = "os error " + std::to_string(code.value()) + " (" + std::string(error_kind_name(code)) +
               "): " + code.message();
    } else {
        text = std::string(error_kind_name(code)) + ": " + message;
    }
    if (path) {
        text += "; path: \"" + utf8_of(*path) + "\"";
    }
    return text;
}

}  // namespace platform
