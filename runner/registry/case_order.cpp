/*
 * Sorts the registered cases by name and reports the first name that two cases share. position_of
 * gives a tuple of path, line and column that orders the two duplicates. position_text renders the
 * same triple as path:line:col for the error message.
 */
#include "runner/registry/case_order.hpp"

#include <algorithm>
#include <tuple>

namespace runner {

namespace {

auto position_of(const TestEntry& entry) { return std::tie(entry.source_path, entry.start_line, entry.start_col); }

std::string position_text(const TestEntry& entry) {
    return std::string(entry.source_path) + ":" + std::to_string(entry.start_line) + ":" +
           std::to_string(entry.start_col);
}

}  // namespace

std::variant<std::vector<TestEntry>, DuplicateCase> sorted_by_name(std::vector<TestEntry> cases) {
    // Names compare as bytes: char_traits<char> orders as unsigned char.
    std::stable_sort(cases.begin(), cases.end(),
                     [](const TestEntry& a, const TestEntry& b) { return a.name < b.name; });
    // After sorting, equal names are adjacent, so one scan finds the smallest duplicated name.
    // With three cases of one name, only the first two after the stable sort are reported.
    auto same = std::adjacent_find(cases.begin(), cases.end(),
                                   [](const TestEntry& a, const TestEntry& b) { return a.name == b.name; });
    if (same == cases.end()) return cases;
    const TestEntry& a = *same;
    const TestEntry& b = *(same + 1);
    // Registration order follows the link order; the message does not.
    if (position_of(b) < position_of(a)) return DuplicateCase{b, a};
    return DuplicateCase{a, b};
}

std::string duplicate_case_message(const DuplicateCase& duplicate) {
    return "two cases are named `" + std::string(duplicate.first.name) + "`: " + position_text(duplicate.first) +
           " and " + position_text(duplicate.second);
}

}  // namespace runner
