// Helpers shared by the command-line tests.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runner/cli/parse.hpp"
#include "runner/environment.hpp"

namespace runner::testing {

// One line naming the outcome: "run", "help", "usage: <message>" or
// "fatal: <message>", so a table can state the expected outcome as text.
inline std::string describe(const ParseOutcome& outcome) {
    if (std::holds_alternative<ParseRun>(outcome)) return "run";
    if (std::holds_alternative<ParseHelpShown>(outcome)) return "help";
    if (auto* usage = std::get_if<ParseUsageError>(&outcome)) return "usage: " + usage->message;
    return "fatal: " + std::get<ParseFatal>(outcome).message;
}

// The program's name followed by the given arguments.
inline std::vector<std::string> command(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "new_alarm_intake.exe");
    return arguments;
}

// An environment that remembers which variables were asked for.
class RecordingEnvironment final : public Environment {
public:
    explicit RecordingEnvironment(MapEnvironment vars = {}) : vars_(std::move(vars)) {}
    std::optional<std::string> text(std::string_view name) const override {
        asked.insert(std::string(name));
        return vars_.text(name);
    }
    mutable std::set<std::string> asked;

private:
    MapEnvironment vars_;
};

}  // namespace runner::testing
