// Removing a tree that something may still be adding to.
//
// A child that was just told to end may still finish a call that adds an
// entry to a directory after the remover has read it. Such a tree is tried
// again, for a short while, as long as it is only "not empty".
#pragma once

#include <chrono>
#include <system_error>
#include <thread>

namespace platform {

// remove() is one attempt; the last attempt's error comes back. No attempt
// starts after the deadline, but the first always runs.
template <class Remove>
std::error_code remove_while_not_empty(Remove remove, std::chrono::steady_clock::time_point deadline,
                                       std::chrono::milliseconds pause = std::chrono::milliseconds(10)) noexcept {
    for (;;) {
        const std::error_code error = remove();
        if (error != std::errc::directory_not_empty || std::chrono::steady_clock::now() + pause > deadline) {
            return error;
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace platform
