// Our colour sequences against what tput prints for the same entries.
//
// Both sides read the standard directories only: tput runs without
// TERMINFO, TERMINFO_DIRS and a home directory, and the reader gets an
// empty environment. tput interprets padding rather than printing it, so
// what it prints is comparable with our sequences, which leave padding out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/terminfo_dirs.hpp"
#include "terminfo/search.hpp"
#include "tests/support/command.hpp"

namespace terminfo_testing {

inline terminfo::TerminfoSearch standard_dirs_only() {
    return terminfo::TerminfoSearch{[](std::string_view) { return std::optional<std::string>(); },
                                    platform::standard_terminfo_dirs(), platform::path_list_separator()};
}

struct TputRun {
    bool started = false;
    std::uint32_t exit_code = 0;
    std::string out;
};

inline TputRun run_tput(std::vector<std::string> args, std::string input = {}) {
    // tput -S stops reading at the first line it cannot do; the rest of its
    // input must not end the test process.
    platform::ignore_broken_pipe_signal();
    intake::CommandSpec command(platform::path_from_utf8("tput"), std::move(args));
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME", "USERPROFILE"}) command.remove_env(name);
    if (!input.empty()) command.set_stdin(std::move(input));
    platform::Result<intake::CommandResult> result = intake::run_command(command);
    if (!result) return {};
    return {true, result->exit_code, std::move(result->stdout_bytes)};
}

inline bool tput_available() { return run_tput({"-V"}).started; }

// What tput prints for sgr0 and then setaf 0 to 7 of an entry.
inline std::string tput_colors(const std::string& name) {
    std::string script;
    for (int n = 0; n < 8; ++n) script += "setaf " + std::to_string(n) + "\n";
    TputRun setaf = run_tput({"-T", name, "-S"}, script);
    std::string out = run_tput({"-T", name, "sgr0"}).out;
    // tput -S stops at the first line it cannot do. With nothing printed,
    // the entry lacks setaf, and every colour would print nothing. Having
    // printed something, setaf took no parameter ("setaf=^A"): tput printed
    // it and then failed on the colour number. Ask one colour at a time.
    if (setaf.exit_code == 0 || setaf.out.empty()) return out + setaf.out;
    for (int n = 0; n < 8; ++n) out += run_tput({"-T", name, "setaf", std::to_string(n)}).out;
    return out;
}

// Our sequences in the same order.
inline std::string our_colors(const std::string& name) {
    std::optional<terminfo::TerminalColors> colors = terminfo::lookup_terminal_colors(name, standard_dirs_only());
    if (!colors) return "<no entry>";
    std::string out = colors->reset;
    for (const std::string& sequence : colors->foreground) out += sequence;
    return out;
}

// Control bytes and bytes past ASCII as \ooo, for failure messages.
inline std::string escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += c;
        } else {
            const char digits[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                                   static_cast<char>('0' + (byte & 7)), '\0'};
            out += digits;
        }
    }
    return out;
}

// Every entry file of the standard directories, by name, with the path the
// search would find first.
inline std::map<std::string, std::filesystem::path> standard_entries() {
    namespace fs = std::filesystem;
    std::map<std::string, fs::path> entries;
    for (const fs::path& dir : platform::standard_terminfo_dirs()) {
        std::error_code ec;
        for (const fs::directory_entry& subdir : fs::directory_iterator(dir, ec)) {
            if (!subdir.is_directory(ec)) continue;
            for (const fs::directory_entry& file : fs::directory_iterator(subdir.path(), ec)) {
                if (file.is_regular_file(ec)) entries.emplace(platform::utf8_of(file.path().filename()), file.path());
            }
        }
    }
    return entries;
}

}  // namespace terminfo_testing
