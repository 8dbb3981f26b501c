/*
 * Builds the invalid-argument error that names a path and the kind of file found there.
 */
#include "platform/regular_file.hpp"

#include <string>

namespace platform {

Error not_a_regular_file(const std::filesystem::path& path, std::string_view what) {
    return Error{std::make_error_code(std::errc::invalid_argument), "not a regular file but " + std::string(what), path};
}

}  // namespace platform
