/*
 * Reads and writes the alarm store. encode_alarm and decode_alarm turn an Alarm into one JSON
 * object line and back. append_alarm creates the directory and hands the line to
 * platform::append_line_locked. read_alarms walks the file through a LockedReader, keeping lines
 * that decode and recording those that are too long or undecodable. store_directory takes the
 * environment as a lookup function, so a caller can supply its own variables.
 */
#include "nimbrel/alarm_store.hpp"

#include "nimbrel/json_line.hpp"
#include "nimbrel/store_lines.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace nimbrel {

std::optional<fs::path> store_directory(const EnvLookup& env) {
    // SPT_HOME names the directory itself, while HOME and USERPROFILE get .spt appended below
    // them.
    if (std::optional<std::string> spt = env("SPT_HOME"); spt && !spt->empty()) return platform::path_from_utf8(*spt);
    // HOME is tried before USERPROFILE, so USERPROFILE is used only when HOME is unset or empty.
    for (std::string_view home_variable : {"HOME", "USERPROFILE"}) {
        if (std::optional<std::string> home = env(home_variable); home && !home->empty()) {
            return platform::path_from_utf8(*home) / ".spt";
        }
    }
    return std::nullopt;
}

std::optional<fs::path> store_directory() { return store_directory(platform::get_env); }

std::string encode_alarm(const Alarm& alarm) {
    return encode_object({{"id", alarm.id},
                          {"agent", alarm.agent},
                          {"due", alarm.due},
                          {"created", alarm.created},
                          {"body", alarm.body}});
}

std::optional<Alarm> decode_alarm(std::string_view line) {
    std::optional<Members> members = decode_object(line);
    if (!members) return std::nullopt;
    Alarm alarm;
    // Moves a present member into its field and reports whether the key was found.
    auto take = [&](std::string_view key, std::string& out) {
        std::optional<std::string> value = member(*members, key);
        if (value) out = std::move(*value);
        return value.has_value();
    };
    // The || chain stops at the first missing key and rejects the whole line; members other than
    // these five are not looked at here.
    if (!take("id", alarm.id) || !take("agent", alarm.agent) || !take("due", alarm.due) ||
        !take("created", alarm.created) || !take("body", alarm.body)) {
        return std::nullopt;
    }
    return alarm;
}

platform::Status append_alarm(const fs::path& directory, const Alarm& alarm, const platform::FileWrite& write) {
    // Creating the directory first lets the first alarm go into a store that does not exist yet; a
    // failure is returned as it came.
    if (platform::Status made = platform::create_directories(directory); !made) return made;
    return platform::append_line_locked(directory / kStoreFileName, encode_alarm(alarm), write);
}

platform::Result<StoredAlarms> read_alarms(const fs::path& directory, const platform::LockWait& wait) {
    const fs::path file = directory / kStoreFileName;
    StoredAlarms stored;
    platform::Result<std::optional<platform::LockedReader>> opened = platform::LockedReader::open(file, wait);
    if (!opened) return std::move(opened).error();
    // An empty optional from open stands for a missing file, which yields an empty result rather
    // than an error.
    if (!*opened) return stored;
    platform::LockedReader& reader = **opened;
    platform::Status read = for_each_line(
        [&](char* into, std::size_t size) { return reader.read(into, size); }, kLongestAlarmLine,
        [&](std::size_t number, std::optional<std::string_view> line) {
            // A missing line is one that ran past kLongestAlarmLine, recorded with too_long set.
            if (!line) {
                stored.skipped_lines.push_back({number, true});
            } else if (line->empty()) {
                return;
            } else if (std::optional<Alarm> alarm = decode_alarm(*line)) {
                stored.alarms.push_back(std::move(*alarm));
            } else {
                stored.skipped_lines.push_back({number, false});
            }
        });
    // A read error drops the alarms gathered so far.
    if (!read) return std::move(read).error();
    return stored;
}

}  // namespace nimbrel
