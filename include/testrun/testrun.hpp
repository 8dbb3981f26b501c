// testrun: a test suite's cases, its checks, and the runner that runs them.
//
//   #include <testrun/testrun.hpp>
//
//   TESTRUN_CASE(trims_blanks) {
//       TESTRUN_CHECK_EQ(trim(" a "), "a");
//   }
//
// Link testrun::main for a main() that runs every registered case, or link
// testrun::runner and call testrun::run_registered_cases() from a main() of
// your own. docs/using-the-runner.md is the guide.
#pragma once

#if __cplusplus < 202002L
#error "testrun needs C++20: link testrun::runner or testrun::main, which ask for it, or compile with -std=c++20"
#endif

#include "detail/checks.hpp"
#include "detail/registration.hpp"
#include "detail/value_text.hpp"
