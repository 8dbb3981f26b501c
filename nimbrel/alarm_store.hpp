// The alarm store: one JSON line per alarm in alarms.jsonl under SPT_HOME.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nimbrel/body_checks.hpp"
#include "platform/fs.hpp"
#include "platform/locked_reader.hpp"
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
// "alarm-" and 16 hexadecimal digits.
inline constexpr std::size_t kAlarmIdBytes = 22;
// 2027-01-31T09:30:00Z
inline constexpr std::size_t kUtcTimeBytes = 20;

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

// The longest line new-alarm writes: every field as long as it can be, each
// byte of the body escaped to six (\u001f).
inline constexpr std::size_t kLongestAlarmLine =
    std::string_view(R"({"id":"","agent":"","due":"","created":"","body":""})").size() + kAlarmIdBytes +
    kMaxAgentIdBytes + 2 * kUtcTimeBytes + 6 * kMaxBodyBytes;

// A line of the store that holds no alarm.
struct SkippedLine {
    std::size_t number;  // from 1
    bool too_long;       // longer than kLongestAlarmLine; else not an alarm
};

struct StoredAlarms {
    std::vector<Alarm> alarms;
    std::vector<SkippedLine> skipped_lines;  // in line order; blank lines are not listed
};

// Every stored alarm, read under the store's shared lock (which `wait`
// bounds), so that no line is seen half appended; a missing file holds
// none. Anything but a regular file is refused without blocking on it.
platform::Result<StoredAlarms> read_alarms(const std::filesystem::path& directory,
                                           const platform::LockWait& wait = {});

std::string encode_alarm(const Alarm& alarm);
std::optional<Alarm> decode_alarm(std::string_view line);

}  // namespace nimbrel
