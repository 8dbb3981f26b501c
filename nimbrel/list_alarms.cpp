// nimbrel list-alarms: shows the stored alarms, earliest first.
#include <algorithm>

#include "nimbrel/commands.hpp"
#include "nimbrel/listed_text.hpp"

namespace nimbrel {

// Only "--agent <id>" is accepted, and a repeated one keeps the last value. "--agent" with nothing
// after it falls to the else branch and is reported as unexpected.
CommandOutput list_alarms(const std::vector<std::string>& args, const Surroundings& around) {
    std::optional<std::string> agent;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--agent" && i + 1 < args.size()) {
            agent = args[++i];
        } else {
            return CommandOutput{kExitInvalid, {}, "nimbrel: unexpected argument '" + args[i] +
                                                       "'\nusage: nimbrel list-alarms [--agent <agent-id>]\n"};
        }
    }
    if (!around.store) return CommandOutput{kExitFailed, {}, "nimbrel: none of SPT_HOME, HOME and USERPROFILE is set\n"};
    platform::Result<StoredAlarms> stored = around.read_store(*around.store);
    if (!stored) return CommandOutput{kExitFailed, {}, "nimbrel: cannot read the alarms: " + stored.error().describe() + "\n"};

    CommandOutput output;
    // Skipped store lines are reported on standard error, but listing goes on with the alarms that
    // did parse.
    for (const SkippedLine& line : stored->skipped_lines) {
        const std::string number = std::to_string(line.number);
        output.err += line.too_long ? "nimbrel: skipping line " + number + " of the alarm store: longer than " +
                                          std::to_string(kLongestAlarmLine) + " bytes, the longest an alarm can be\n"
                                    : "nimbrel: skipping malformed line " + number + " of the alarm store\n";
    }
    std::vector<Alarm> alarms = std::move(stored->alarms);
    // With no agent given, nothing is removed.
    std::erase_if(alarms, [&](const Alarm& alarm) { return agent && alarm.agent != *agent; });
    // due holds format_utc text, which has a fixed width, so comparing the text orders four-digit
    // years by time. stable_sort keeps store order among equal due times.
    std::stable_sort(alarms.begin(), alarms.end(), [](const Alarm& a, const Alarm& b) { return a.due < b.due; });
    for (const Alarm& alarm : alarms) {
        // Each field goes through listed_text, so stored line breaks and control bytes cannot
        // break the one-line-per-alarm layout or reach the terminal raw.
        output.out += listed_text(alarm.id) + "  " + listed_text(alarm.due) + "  " + listed_text(alarm.agent) + "  " +
                      listed_text(alarm.body) + "\n";
    }
    return output;
}

}  // namespace nimbrel
