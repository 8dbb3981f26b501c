/*
 * Maps a case name and its kind to the class and name of a JUnit testcase, as views into the name
 * or into string literals. Unit names split at their last "::", Doc names split at a single " - "
 * and are trimmed, and other kinds keep the whole name under a fixed class.
 */
#include "runner/machine/junit_name.hpp"

namespace runner::machine {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trim_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    // A name made only of blanks trims to an empty view.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

JunitName unit_name(std::string_view name) {
    // Split left to right, so ":::" gives the parts "" and ":".
    std::size_t last_separator = std::string_view::npos;
    // Searching again from at + 2 keeps matches from overlapping. In "a::b::c" the matches are at
    // 1 and 4, giving ("a::b", "c").
    for (std::size_t at = name.find("::"); at != std::string_view::npos; at = name.find("::", at + 2)) {
        last_separator = at;
    }
    if (last_separator == std::string_view::npos) return {"crate", name};
    return {name.substr(0, last_separator), name.substr(last_separator + 2)};
}

JunitName doc_name(std::string_view name) {
    constexpr std::string_view kSeparator = " - ";
    const std::size_t at = name.find(kSeparator);
    // Both zero separators and two or more separators fall back to ("doc", name).
    if (at == std::string_view::npos || name.find(kSeparator, at + kSeparator.size()) != std::string_view::npos) {
        return {"doc", name};
    }
    return {trim_blanks(name.substr(0, at)), trim_blanks(name.substr(at + kSeparator.size()))};
}

}  // namespace

JunitName junit_name(std::string_view name, TestKind kind) {
    switch (kind) {
    case TestKind::Integration:
        return {"integration", name};
    case TestKind::Unit:
        return unit_name(name);
    case TestKind::Doc:
        return doc_name(name);
    case TestKind::Unknown:
        break;
    }
    // Unknown, and any value outside the listed cases, ends here.
    return {"unknown", name};
}

}  // namespace runner::machine
