// nimbrel: schedules alarms for agents.
#include <cstdio>

#include "nimbrel/commands.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"
#include "platform/random.hpp"

namespace nimbrel {

namespace {

// The same text serves as help on standard output with status 0, and on standard error with
// kExitInvalid after a missing or unknown command.
constexpr std::string_view kHelp =
    "nimbrel: schedules alarms for agents\n"
    "\n"
    "usage:\n"
    "  nimbrel new-alarm <agent-id> <when> [--message-file PATH | -- BODY...]\n"
    "  nimbrel list-alarms [--agent <agent-id>]\n"
    "  nimbrel --help\n"
    "\n"
    "new-alarm stores an alarm for an agent. <when> is +N followed by m, h or d\n"
    "(minutes, hours, days from now) or a UTC time such as 2027-01-31T09:30:00Z;\n"
    "it must lie after now and at most 100 years (of 365.2425 days) ahead.\n"
    "The body comes from the file named by --message-file, from the words after\n"
    "\"--\", or else from standard input. One line end at its end (LF or CR LF)\n"
    "is dropped; what is left must be UTF-8 text of at most 65536 bytes, not all\n"
    "blank. On success it prints the alarm's id on standard output and\n"
    "NEW-ALARM-SCHEDULED on standard error; a refused request prints\n"
    "NEW-ALARM-INVALID and the reason, and exits with status 2.\n"
    "\n"
    "Alarms are kept in alarms.jsonl in $SPT_HOME (or .spt in $HOME, else in\n"
    "%USERPROFILE%; an empty variable counts as unset). list-alarms shows each\n"
    "on one line: a line break in it as \" / \", other control characters and\n"
    "bytes that are not UTF-8 as \\xNN.\n"
    "\n"
    "When standard output cannot be written, nimbrel says so on standard error\n"
    "and exits with status 1. Its work is done all the same: an alarm that\n"
    "NEW-ALARM-SCHEDULED names is stored.\n";

// Uses 64 bits from the OS random source and falls back to the steady clock's tick count when that
// fails. The value is written as 16 zero-padded lower-case hex digits, for example 255 as
// alarm-00000000000000ff.
std::string new_alarm_id() {
    platform::Result<std::uint64_t> random = platform::os_random_u64();
    std::uint64_t value = random ? *random
                                 : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char text[32];
    std::snprintf(text, sizeof text, "alarm-%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// Binds the real process, clock, file and store functions into a Surroundings. The commands reach
// the outside world only through these members.
Surroundings Surroundings::of_process() {
    Surroundings around;
    around.read_stdin = [](std::size_t limit) { return platform::read_std_input(limit); };
    around.read_file = [](const std::filesystem::path& path, std::size_t limit) {
        return platform::read_file(path, limit);
    };
    // Truncates to whole seconds so the value fits TimePoint, which is sys_seconds.
    around.now = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
    around.new_id = new_alarm_id;
    // The store directory is worked out once, here; an unset result makes both commands fail with
    // kExitFailed.
    around.store = store_directory();
    around.append = [](const std::filesystem::path& directory, const Alarm& alarm) {
        return append_alarm(directory, alarm);
    };
    around.read_store = [](const std::filesystem::path& directory) { return read_alarms(directory); };
    return around;
}

// The first word picks the command, and only the words after it are passed on. With no words at
// all, the help goes to standard error with kExitInvalid.
CommandOutput run_nimbrel(const std::vector<std::string>& args, const Surroundings& around) {
    if (args.empty()) return CommandOutput{kExitInvalid, {}, std::string(kHelp)};
    const std::string& command = args.front();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "new-alarm") return new_alarm(rest, around);
    if (command == "list-alarms") return list_alarms(rest, around);
    if (command == "--help" || command == "-h" || command == "help") return CommandOutput{0, std::string(kHelp), {}};
    return CommandOutput{kExitInvalid, {}, "nimbrel: unknown command '" + command + "'\n" + std::string(kHelp)};
}

}  // namespace nimbrel

int main() {
    // A reader that went away, or a file size limit reached, is a write
    // error to report, not a silent end.
    platform::ignore_broken_pipe_signal();
    platform::ignore_file_size_limit_signal();
    std::vector<std::string> args = platform::process_arguments();
    // Drops the program name so that args begins with the command.
    if (!args.empty()) args.erase(args.begin());
    nimbrel::CommandOutput output = nimbrel::run_nimbrel(args, nimbrel::Surroundings::of_process());
    int exit_code = output.exit_code;
    // Standard output is written first. If that fails, the reason and the command's done_anyway
    // note go to standard error, so the user still learns that the alarm was stored.
    if (platform::Status written = platform::write_std(platform::StdStream::Output, output.out); !written) {
        output.err += "nimbrel: cannot write to standard output: " + written.error().describe();
        output.err += output.done_anyway.empty() ? "\n" : "; " + output.done_anyway + "\n";
        // Only a success status is raised to kExitFailed; a refusal keeps its own status.
        if (exit_code == 0) exit_code = nimbrel::kExitFailed;
    }
    // A failed write to standard error likewise changes only a success status.
    if (!platform::write_std(platform::StdStream::Error, output.err) && exit_code == 0) exit_code = nimbrel::kExitFailed;
    return exit_code;
}
