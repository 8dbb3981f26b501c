// The user's own fork, with the system's headers a user includes.
#include "forked_child.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int run_in_forked_child(void (*body)()) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        body();
        std::exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

bool exited_with_0(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
