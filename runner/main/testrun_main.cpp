// testrun::main: a test program's main(), which runs the registered cases.
#include <testrun/testrun.hpp>

int main() {
    testrun::run_registered_cases();
    return 0;
}
