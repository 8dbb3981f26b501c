// nimbrel new-alarm: checks an alarm request and stores it.
#include <variant>

#include "nimbrel/body_checks.hpp"
#include "nimbrel/commands.hpp"
#include "platform/path_text.hpp"

namespace nimbrel {

namespace {

// new_alarm's --help prints this text from index 7 onward, which drops the seven characters of
// "usage: ".
constexpr std::string_view kUsage =
    "usage: nimbrel new-alarm <agent-id> <when> [--message-file PATH | -- BODY...]\n";

// Every refusal is written to standard error with the NEW-ALARM-INVALID prefix and status
// kExitInvalid; show_usage adds the usage line.
CommandOutput invalid(const std::string& reason, bool show_usage = false) {
    CommandOutput output{kExitInvalid, {}, "NEW-ALARM-INVALID: " + reason + "\n"};
    if (show_usage) output.err += kUsage;
    return output;
}

// root_length is the length of the prefix that msys_root_length found. The rest of the word is
// shown as what the user typed, and "/" is shown when the word was the prefix alone.
CommandOutput msys_mangled(std::string_view word, std::size_t root_length) {
    std::string original(word.substr(root_length));
    if (original.empty()) original = "/";
    return CommandOutput{
        kExitInvalid,
        {},
        "NEW-ALARM-INVALID: MSYS-mangled body: \"" + std::string(word) +
            "\" is a path that MSYS argument conversion made out of \"" + original + "\".\n" +
            "hint: give the body on standard input or with --message-file, or set MSYS_NO_PATHCONV=1 "
            "for this command.\n"};
}

// Where the body comes from, as the arguments say.
struct FromStdin {};
struct FromFile {
    std::string path;
};
struct FromWords {
    std::vector<std::string> words;
};
using BodySource = std::variant<FromStdin, FromFile, FromWords>;

// No words means standard input. "--" needs at least one word after it. The message-file forms
// allow nothing after the path, and a leading word of any other kind is refused.
std::variant<BodySource, CommandOutput> body_source(const std::vector<std::string>& rest) {
    if (rest.empty()) return FromStdin{};
    const std::string& first = rest.front();
    if (first == "--") {
        if (rest.size() == 1) return invalid("\"--\" must be followed by the body", true);
        return FromWords{{rest.begin() + 1, rest.end()}};
    }
    if (first == "--message-file") {
        if (rest.size() < 2) return invalid("--message-file needs a path", true);
        if (rest.size() > 2) return invalid("unexpected argument '" + rest[2] + "' after the message file", true);
        return FromFile{rest[1]};
    }
    // rfind at position 0 tests whether the word starts with the prefix. 15 is the length of
    // "--message-file=", so "--message-file=" alone yields an empty path.
    if (first.rfind("--message-file=", 0) == 0) {
        if (rest.size() > 1) return invalid("unexpected argument '" + rest[1] + "' after the message file", true);
        return FromFile{first.substr(15)};
    }
    return invalid("unexpected argument '" + first + "'", true);
}

}  // namespace

// The scan for --help stops at "--", so "--help" among the body words is taken as body text.
CommandOutput new_alarm(const std::vector<std::string>& args, const Surroundings& around) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") return CommandOutput{0, std::string(kUsage.substr(7)), {}};
    }
    // Checks run in this order: agent, due time, body source, body, store. The first failure
    // returns, so nothing is read or stored for a refused request.
    if (args.size() < 2) return invalid("an agent id and a due time are required", true);
    const std::string& agent = args[0];
    if (std::optional<std::string> problem = agent_id_problem(agent)) return invalid(*problem);

    // now is read once and serves both as the base of a relative due time and as the creation time
    // stored below, so the two cannot differ.
    TimePoint now = around.now();
    std::variant<TimePoint, std::string> due = parse_due_time(args[1], now);
    if (auto* problem = std::get_if<std::string>(&due)) return invalid("bad due time \"" + args[1] + "\": " + *problem);

    std::variant<BodySource, CommandOutput> source = body_source({args.begin() + 2, args.end()});
    if (auto* refused = std::get_if<CommandOutput>(&source)) return *refused;

    std::string body;
    if (auto* words = std::get_if<FromWords>(&std::get<BodySource>(source))) {
        for (const std::string& word : words->words) {
            // Every word is checked before any joining, and a single mangled word refuses the
            // whole request.
            if (std::optional<std::size_t> root = msys_root_length(word)) return msys_mangled(word, *root);
        }
        // The words are joined with single blanks, so the original spacing between arguments is
        // lost.
        for (std::size_t i = 0; i < words->words.size(); ++i) body += (i ? " " : "") + words->words[i];
    } else if (auto* file = std::get_if<FromFile>(&std::get<BodySource>(source))) {
        platform::Result<std::string> text = around.read_file(platform::path_from_utf8(file->path), kBodyReadLimit);
        if (!text) return invalid("cannot read the message file \"" + file->path + "\": " + text.error().describe());
        body = std::move(text).value();
    } else {
        platform::Result<std::string> text = around.read_stdin(kBodyReadLimit);
        if (!text) return invalid("cannot read the body from standard input: " + text.error().describe());
        body = std::move(text).value();
    }
    // The body is normalised before it is checked, so body_problem sees the text that will be
    // stored.
    body = normalised_body(body);
    if (std::optional<std::string> problem = body_problem(body)) return invalid(*problem);

    // A missing store is a failure (kExitFailed) rather than an invalid request, because the
    // request itself passed every check.
    if (!around.store) return CommandOutput{kExitFailed, {}, "NEW-ALARM-FAILED: none of SPT_HOME, HOME and USERPROFILE is set\n"};
    Alarm alarm{around.new_id(), agent, format_utc(std::get<TimePoint>(due)), format_utc(now), std::move(body)};
    if (platform::Status stored = around.append(*around.store, alarm); !stored) {
        return CommandOutput{kExitFailed, {},
                             "NEW-ALARM-FAILED: cannot store the alarm: " + stored.error().describe() + "\n"};
    }
    // The fourth member is used by main only when standard output cannot be written.
    return CommandOutput{0, alarm.id + "\n",
                         "NEW-ALARM-SCHEDULED id=" + alarm.id + " agent=" + alarm.agent + " due=" + alarm.due + "\n",
                         "the alarm " + alarm.id + " is stored all the same"};
}

}  // namespace nimbrel
