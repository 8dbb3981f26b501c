#include "nimbrel/alarm_store.hpp"

#include "nimbrel/json_line.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace nimbrel {

std::optional<fs::path> store_directory(const EnvLookup& env) {
    if (std::optional<std::string> spt = env("SPT_HOME"); spt && !spt->empty()) return platform::path_from_utf8(*spt);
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
    auto take = [&](std::string_view key, std::string& out) {
        std::optional<std::string> value = member(*members, key);
        if (value) out = std::move(*value);
        return value.has_value();
    };
    if (!take("id", alarm.id) || !take("agent", alarm.agent) || !take("due", alarm.due) ||
        !take("created", alarm.created) || !take("body", alarm.body)) {
        return std::nullopt;
    }
    return alarm;
}

platform::Status append_alarm(const fs::path& directory, const Alarm& alarm, const platform::FileWrite& write) {
    if (platform::Status made = platform::create_directories(directory); !made) return made;
    return platform::append_line_locked(directory / kStoreFileName, encode_alarm(alarm), write);
}

platform::Result<StoredAlarms> read_alarms(const fs::path& directory) {
    fs::path file = directory / kStoreFileName;
    StoredAlarms stored;
    if (!platform::exists(file)) return stored;
    platform::Result<std::string> text = platform::read_file(file);
    if (!text) return std::move(text).error();
    std::string_view rest = *text;
    std::size_t line_number = 0;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++line_number;
        if (line.empty()) continue;
        if (std::optional<Alarm> alarm = decode_alarm(line)) {
            stored.alarms.push_back(std::move(*alarm));
        } else {
            stored.malformed_lines.push_back(line_number);
        }
    }
    return stored;
}

}  // namespace nimbrel
