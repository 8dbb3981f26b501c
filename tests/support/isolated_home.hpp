// The isolated home nimbrel runs in: its settings directory, its alarm store
// and a command for it with the home's environment.
#pragma once

#include <filesystem>
#include <source_location>
#include <string_view>

#include "tests/support/command.hpp"

namespace intake {

// Lays out home for nimbrel and returns a command for the nimbrel of this
// build with HOME, USERPROFILE and SPT_HOME set and no arguments yet.
// build_time_nimbrel is the path settings.json shows. Any failing step
// fails the calling case, reported at the caller's position.
CommandSpec nimbrel_home_command(const std::filesystem::path& home, std::string_view build_time_nimbrel,
                                 std::source_location where = std::source_location::current());

}  // namespace intake
