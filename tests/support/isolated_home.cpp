/*
 * Lays out an isolated home for nimbrel: a .claude directory holding settings.json and an empty
 * live-agent-ids file, plus an spt directory, then returns the nimbrel command with its home
 * variables pointing there. Each filesystem step goes through expect_ok with the caller's where,
 * so a failure is reported at the caller's position.
 */
#include "tests/support/isolated_home.hpp"

#include <string>
#include <variant>

#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "tests/support/expect.hpp"

namespace fs = std::filesystem;

namespace intake {

namespace {

constexpr std::string_view kLiveAgentIds = R"({"ids":[],"last_used":""})";

std::string forward_slash_path(std::string_view path) {
    std::string text(path);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

// Backslashes become forward slashes so a Windows path adds no escape sequences to the JSON
// string, e.g. "C:\b\nimbrel" gives NIMBREL "C:/b/nimbrel" and LIVE "C:/b/nimbrel live".
std::string settings_text(std::string_view build_time_nimbrel) {
    std::string path = forward_slash_path(build_time_nimbrel);
    return R"({"env":{"NIMBREL":")" + path + R"(","LIVE":")" + path + R"( live"},"hooks":{}})";
}

}  // namespace

CommandSpec nimbrel_home_command(const fs::path& home, std::string_view build_time_nimbrel, std::source_location where) {
    fs::path claude = home / ".claude";
    expect_ok(platform::create_directories(claude), where);
    expect_ok(platform::write_file(claude / "settings.json", settings_text(build_time_nimbrel)), where);
    expect_ok(platform::write_file(claude / "LIVE_AGENT_IDS.json", kLiveAgentIds), where);
    fs::path spt = home / "spt";
    expect_ok(platform::create_directories(spt), where);
    std::variant<CommandSpec, LookupError> found = command_for_binary("nimbrel");
    // A lookup error is reported as an unexpected error at the caller's position.
    if (auto* error = std::get_if<LookupError>(&found)) fail_with_unexpected_error(error->describe(), where);
    CommandSpec command = std::get<CommandSpec>(std::move(found));
    const std::string home_text = platform::utf8_of(home);
    // HOME and USERPROFILE both get the home, so the Unix and the Windows home lookups land in it.
    command.set_env("HOME", home_text).set_env("USERPROFILE", home_text).set_env("SPT_HOME", platform::utf8_of(spt));
    return command;
}

}  // namespace intake
