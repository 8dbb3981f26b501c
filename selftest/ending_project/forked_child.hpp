// A child made by fork (POSIX), as cases of a user's suite make them.
#pragma once

// Runs body in a child made by fork, which then exits with 0 through
// std::exit; returns the child's status as waitpid gives it, or -1 when no
// child could be made.
int run_in_forked_child(void (*body)());

// Whether a status from run_in_forked_child is a plain exit with 0.
bool exited_with_0(int status);
