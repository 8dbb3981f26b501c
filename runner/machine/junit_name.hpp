// The class and name under which the JUnit document shows a case.
#pragma once

#include <string_view>

#include "runner/entry.hpp"

namespace runner::machine {

struct JunitName {
    std::string_view classname;
    std::string_view name;
};

// By kind: Integration -> ("integration", name); Unknown -> ("unknown", name);
// Unit -> name split at every "::": ("crate", name) for a single part, else
// (all parts but the last, the last part); Doc -> name split at " - " into
// exactly two parts, each trimmed of blanks. A Doc name that does not split
// into exactly two parts gives ("doc", name). The views point into name or
// into constant text.
JunitName junit_name(std::string_view name, TestKind kind);

}  // namespace runner::machine
