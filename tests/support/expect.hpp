// The unexpected-error failure: a case stops when an operation it relies on
// returns an error. The library provides it; the suite's support names it in
// its own namespace.
#pragma once

#include <testrun/testrun.hpp>

namespace intake {

using testrun::expect_ok;
using testrun::fail_with_unexpected_error;

}  // namespace intake
