// The alarm store: one JSON line per alarm in alarms.jsonl under SPT_HOME.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "platform/result.hpp"

namespace nimbrel {

struct Alarm {
    std::string id;
    std::string agent;
    std::string due;      // UTC, 2027-01-31T09:30:00Z
    std::string created;  // UTC
    std::string body;
};

inline constexpr std::string_view kStoreFileName = "alarms.jsonl";

// A variable of the environment, or nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// SPT_HOME, else .spt in HOME, else .spt in USERPROFILE (Windows sets no
// HOME); an empty variable counts as unset. Nothing when none is set.
std::optional<std::filesystem::path> store_directory(const EnvLookup& env);
std::optional<std::filesystem::path> store_directory();

// Appends the alarm as one line, creating the directory and the file when
// missing; the line is on disk, whole, when this returns success, and the
// file is as it was when it fails. A line that another writer left
// unfinished ends before this one. `write` is the store file's write call
// (a test's stand-in for a full disk).
platform::Status append_alarm(const std::filesystem::path& directory, const Alarm& alarm,
                              const platform::FileWrite& write = platform::write_once);

struct StoredAlarms {
    std::vector<Alarm> alarms;
    std::vector<std::size_t> malformed_lines;  // line numbers, from 1
};

// Every stored alarm; a missing file holds none.
platform::Result<StoredAlarms> read_alarms(const std::filesystem::path& directory);

std::string encode_alarm(const Alarm& alarm);
std::optional<Alarm> decode_alarm(std::string_view line);

}  // namespace nimbrel
