// The registry that TESTRUN_CASE builds, put in order before a run: sorted
// by name, and refused when two cases share a name.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runner/entry.hpp"

namespace runner {

// Two cases of one name, in the order of their source positions.
struct DuplicateCase {
    TestEntry first;
    TestEntry second;
};

// The cases in ascending byte order of their names, or the first two (by
// name) that share a name. Cases of distinct names keep no other order.
std::variant<std::vector<TestEntry>, DuplicateCase> sorted_by_name(std::vector<TestEntry> cases);

// The error that stops a program with a duplicate, naming both positions.
std::string duplicate_case_message(const DuplicateCase& duplicate);

}  // namespace runner
