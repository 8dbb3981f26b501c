// Where the tests find the programs this build made and the project's files,
// as the tests' own platform names them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/path_text.hpp"
#include "platform/process.hpp"

namespace selftest {

// A program of this build, with the platform's executable suffix.
inline std::filesystem::path built_program(std::string_view name) {
    return platform::path_from_utf8(INTAKE_BIN_DIR) /
           platform::path_from_utf8(std::string(name) + std::string(platform::executable_suffix()));
}

// A file of the project, named relative to its root with "/".
inline std::filesystem::path source_file(std::string_view relative) {
    return (platform::path_from_utf8(INTAKE_SOURCE_DIR) / platform::path_from_utf8(relative)).make_preferred();
}

}  // namespace selftest
