// Which registry entries a listing or a run takes, from the parsed command
// line. Pure: the result depends only on the options and the entries.
#pragma once

#include <string_view>
#include <vector>

#include "runner/cli/options.hpp"
#include "runner/entry.hpp"

namespace runner {

// Whether `name` matches one of `filters`: equal byte for byte when `exact`,
// else containing the filter (the empty filter is in every name).
bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact);

// The kept entries, copied, in registry order: name filters, then skip
// filters, then --exclude-should-panic, then the ignored mode (Include clears
// `ignore`; Only keeps the ignored entries and clears their flag). The count
// of entries not kept is registry.size() minus the result's size.
std::vector<TestEntry> select_cases(const RunOptions& options, Registry registry);

}  // namespace runner
