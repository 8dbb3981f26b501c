#include "platform/line_append.hpp"

#include <string>

namespace platform::line_append {

namespace {

Error short_write(std::size_t written, std::size_t wanted) {
    // A file takes fewer bytes than offered only when it can take no more:
    // a full device, a quota, a file size limit.
    return Error{std::make_error_code(std::errc::no_space_on_device),
                 "short write: " + std::to_string(written) + " of " + std::to_string(wanted) + " bytes written",
                 std::nullopt};
}

}  // namespace

Status append_under_lock(std::intptr_t file, std::string_view line, const FileWrite& write) {
    Result<FileEnd> end = file_end(file);
    if (!end) return std::move(end).error();
    std::string bytes;
    bytes.reserve(line.size() + 2);
    if (!end->ends_a_line) bytes += '\n';
    bytes.append(line);
    bytes += '\n';

    Status result;
    if (Result<std::size_t> written = write(file, bytes); !written) {
        result = std::move(written).error();
    } else if (*written != bytes.size()) {
        result = short_write(*written, bytes.size());
    } else {
        result = sync(file);
    }
    if (!result && cut_back(file, end->length)) (void)sync(file);
    return result;
}

}  // namespace platform::line_append
