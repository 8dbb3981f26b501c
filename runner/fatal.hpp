// FatalError: a fault of the runner itself (a malformed environment variable,
// a clock before 1970) that ends the process with a failure report and exit
// status 101. Pure functions return it; the runner's entry operation raises it.
#pragma once

#include <string>
#include <variant>

namespace runner {

struct FatalError {
    std::string message;
};

template <class T>
using OrFatal = std::variant<T, FatalError>;

}  // namespace runner
