// Cases that end the process in the ways a case's body cannot catch: an
// exit, a crash, and a fork whose child prints and exits. The runner must
// still give the run a true verdict and a report that names the case.
//
//   ENDING_WAIT_FOR_BESIDE  when set, an ending case first waits (5 s at
//                           most) for `runs_beside` to be running, so that
//                           the report has a case beside it to name
#include <testrun/testrun.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

std::atomic<bool> g_beside_runs{false};

void wait_for_beside() {
    if (std::getenv("ENDING_WAIT_FOR_BESIDE") == nullptr) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_beside_runs && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Kept from the optimiser, so that each fault happens where it is written.
template <class T>
T opaque(T value) {
    asm volatile("" : "+r"(value));
    return value;
}

// Deeper until the stack runs out: the end it has is never reached.
int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == opaque(-1)) return 0;
    return recurse(opaque(depth) + 1) + frame[0];
}

// Its comparison reads through a pointer that may be null.
struct Fragile {
    const int* value;
    bool operator==(const Fragile& other) const { return *value == *other.value; }
    friend std::ostream& operator<<(std::ostream& out, const Fragile&) { return out << "Fragile"; }
};

}  // namespace

TESTRUN_CASE(runs_beside) {
    std::cout << "output beside\n";
    g_beside_runs = true;
    // Beside an ending case, it is ended with the process.
    if (std::getenv("ENDING_WAIT_FOR_BESIDE") != nullptr) std::this_thread::sleep_for(std::chrono::seconds(30));
}

TESTRUN_CASE(passes) { std::cout << "output of a pass\n"; }

TESTRUN_CASE(check_fails) { TESTRUN_CHECK_EQ(1 + 1, 3); }

TESTRUN_CASE(exits_with_0) {
    std::cout << "output before exit\n";
    wait_for_beside();
    std::exit(0);
}

TESTRUN_CASE(exits_with_3_from_a_thread) {
    std::cout << "output before exit\n";
    wait_for_beside();
    std::thread([] { std::exit(3); }).join();
}

#ifndef _WIN32  // the C runtime of mingw-w64 has no quick_exit
TESTRUN_CASE(quick_exits_with_0) {
    std::cout << "output before quick_exit\n";
    wait_for_beside();
    std::quick_exit(0);
}
#endif

TESTRUN_CASE(dereferences_null) {
    std::cout << "output before the crash\n";
    wait_for_beside();
    *opaque(static_cast<volatile int*>(nullptr)) = 1;
}

TESTRUN_CASE(aborts) {
    std::cout << "output before abort\n";
    wait_for_beside();
    std::abort();
}

TESTRUN_CASE(overflows_its_stack) {
    std::cout << "output before the overflow\n";
    wait_for_beside();
    std::cout << recurse(0);
}

TESTRUN_CASE(divides_by_zero) {
    std::cout << "output before the division\n";
    wait_for_beside();
    std::cout << opaque(7) / opaque(0);
}

TESTRUN_CASE(runs_an_illegal_instruction) {
    std::cout << "output before the instruction\n";
    wait_for_beside();
    __builtin_trap();
}

#ifdef SIGBUS
TESTRUN_CASE(raises_sigbus) {
    std::cout << "output before the signal\n";
    wait_for_beside();
    std::raise(SIGBUS);
}
#endif

TESTRUN_CASE(crashes_in_a_thread_it_started) {
    std::cout << "output before the crash\n";
    wait_for_beside();
    std::thread([] { *opaque(static_cast<volatile int*>(nullptr)) = 1; }).join();
}

TESTRUN_CASE(crashes_in_a_checked_comparison) {
    std::cout << "output before the check\n";
    wait_for_beside();
    const int one = 1;
    TESTRUN_CHECK_EQ((Fragile{&one}), (Fragile{opaque(static_cast<const int*>(nullptr))}));
}
