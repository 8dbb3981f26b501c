// The floor under the runner's cost per case: create and join N threads with
// the runner's 2 MiB stack, one after another or two at a time, and nothing
// else. Usage: thread_floor N [parallel]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/thread.hpp"

int main(int argc, char** argv) {
    std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    std::size_t width = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < count;) {
        std::vector<platform::Thread> batch;
        for (std::size_t i = 0; i < width && done + i < count; ++i) {
            batch.push_back(std::move(platform::spawn_thread({"floor", 2 * 1024 * 1024}, [] {}).value()));
        }
        for (platform::Thread& thread : batch) (void)thread.join();
        done += batch.size();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu threads, %zu at a time: %.3f s, %.1f us per thread\n", count, width, seconds,
                seconds * 1e6 / static_cast<double>(count));
    return 0;
}
