// A case that forks (POSIX): what the child prints goes to the real streams,
// and the child's exit is its own, not the run's.
#include <testrun/testrun.hpp>

#include <iostream>

#include "forked_child.hpp"

TESTRUN_CASE(forks_a_child_that_prints) {
    std::cout << "output of the parent\n";
    const int status = run_in_forked_child([] { std::cout << "output of the child\n"; });
    TESTRUN_CHECK(exited_with_0(status));
}
