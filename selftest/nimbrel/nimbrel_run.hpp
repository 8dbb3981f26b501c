// The built nimbrel, run in a home of its own.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_dir.hpp"

namespace selftest {

// A test with a home of its own for nimbrel. The store is home/spt unless
// the test gives the child's SPT_HOME and HOME itself (an empty list:
// SPT_HOME unset, HOME the home).
class NimbrelRun : public ::testing::Test {
protected:
    intake::CommandResult nimbrel(std::vector<std::string> args, std::optional<std::string> input = std::nullopt,
                                  std::optional<platform::EnvOverrides> store_env = std::nullopt) {
        intake::CommandSpec command(built_program("nimbrel"), std::move(args));
        return run(std::move(command), std::move(input), std::move(store_env));
    }
    // Any command, with nimbrel's store set up as above.
    intake::CommandResult run(intake::CommandSpec command, std::optional<std::string> input = std::nullopt,
                              std::optional<platform::EnvOverrides> store_env = std::nullopt) {
        command.remove_env("SPT_HOME").set_env("HOME", platform::utf8_of(home()));
        if (!store_env) command.set_env("SPT_HOME", platform::utf8_of(store()));
        for (const auto& [name, value] : store_env.value_or(platform::EnvOverrides{})) command.set_env(name, value);
        if (input) command.set_stdin(*input);
        platform::Result<intake::CommandResult> result = intake::run_command(command);
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().describe());
        return result.ok() ? std::move(result).value() : intake::CommandResult{9999, "", ""};
    }
    // nimbrel with the store in home/spt, for a test that drives its pipes.
    platform::ChildSpec nimbrel_child(std::vector<std::string> args) const {
        return platform::ChildSpec{built_program("nimbrel"),
                                   std::move(args),
                                   {{"SPT_HOME", platform::utf8_of(store())}, {"HOME", platform::utf8_of(home())}},
                                   {}};
    }

    std::filesystem::path home() const { return home_.path(); }
    std::filesystem::path store() const { return home() / "spt"; }
    std::filesystem::path store_file() const { return store() / "alarms.jsonl"; }

private:
    intake::TempDirHandle home_ = std::move(intake::make_temp_dir()).value();
};

// What list-alarms shows of each alarm, without its id and due time.
inline std::vector<std::string> listed_agents_and_bodies(const std::string& listing) {
    std::vector<std::string> shown;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::size_t after_due = line.find("  ", line.find("  ") + 2);
        shown.push_back(after_due == std::string::npos ? line : line.substr(after_due + 2));
    }
    return shown;
}

}  // namespace selftest
