// nimbrel's commands as functions of their arguments and surroundings, so
// that they can be tested without starting a process.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nimbrel/alarm_store.hpp"
#include "nimbrel/due_time.hpp"
#include "platform/result.hpp"

namespace nimbrel {

struct CommandOutput {
    int exit_code = 0;
    std::string out;  // standard output
    std::string err;  // standard error
    // What was done all the same, for the message when standard output
    // cannot be written ("the alarm ... is stored all the same").
    std::string done_anyway = {};
};

inline constexpr int kExitInvalid = 2;
inline constexpr int kExitFailed = 1;

struct Surroundings {
    // Each reads at most `limit` bytes.
    std::function<platform::Result<std::string>(std::size_t limit)> read_stdin;
    std::function<platform::Result<std::string>(const std::filesystem::path&, std::size_t limit)> read_file;
    std::function<TimePoint()> now;
    std::function<std::string()> new_id;
    std::optional<std::filesystem::path> store;
    std::function<platform::Status(const std::filesystem::path&, const Alarm&)> append;
    std::function<platform::Result<StoredAlarms>(const std::filesystem::path&)> read_store;

    // The real process: standard input, the file system, the clock.
    static Surroundings of_process();
};

// nimbrel new-alarm <agent-id> <when> [--message-file PATH | -- BODY...];
// args are those after "new-alarm".
CommandOutput new_alarm(const std::vector<std::string>& args, const Surroundings& around);

// nimbrel list-alarms [--agent <agent-id>]
CommandOutput list_alarms(const std::vector<std::string>& args, const Surroundings& around);

// The whole command line after the program name.
CommandOutput run_nimbrel(const std::vector<std::string>& args, const Surroundings& around);

}  // namespace nimbrel
