// Reviewed golden files of the end-to-end tests, and the suite's own source,
// against which the positions that reports show are checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "selftest/common/built_programs.hpp"

namespace e2e {

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// selftest/e2e/golden/<name>.
inline std::string golden(std::string_view name) {
    return read_text(selftest::source_file("selftest/e2e/golden/" + std::string(name)));
}

// The lines of tests/new_alarm_intake.cpp, without their line feeds.
inline std::vector<std::string> intake_source_lines() {
    std::istringstream source(read_text(selftest::source_file("tests/new_alarm_intake.cpp")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(source, line);) lines.push_back(line);
    return lines;
}

// Replaces each "tests/new_alarm_intake.cpp:<line>:<column>:" of a failure
// report by "tests/new_alarm_intake.cpp:<L>:<C>:" when it is the position of
// the check that failed: a line of the suite holding `check`, and a column at
// the start of raise_case_failure or at the parenthesis after it (compilers
// differ there). Any other position stays, so that a comparison shows it.
inline std::string mask_check_position(const std::string& text, std::string_view check) {
    static const std::regex position("tests/new_alarm_intake\\.cpp:([0-9]+):([0-9]+):");
    constexpr std::string_view call = "raise_case_failure";
    const std::vector<std::string> lines = intake_source_lines();
    std::string out;
    auto rest = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), position), end; it != end; ++it) {
        const std::smatch& match = *it;
        out.append(rest, match[0].first);
        rest = match[0].second;
        const std::uint64_t line = std::stoull(match[1].str());
        const std::uint64_t column = std::stoull(match[2].str());
        const std::string source = line >= 1 && line <= lines.size() ? lines[line - 1] : std::string();
        const std::size_t at = source.find(call);
        const bool is_check = source.find(check) != std::string::npos && at != std::string::npos &&
                              (column == at + 1 || column == at + call.size() + 1);
        out += is_check ? std::string("tests/new_alarm_intake.cpp:<L>:<C>:") : match[0].str();
    }
    out.append(rest, text.cend());
    return out;
}

}  // namespace e2e
