// The spawn benchmark on GoogleTest: the same SPAWN_CASES cases as
// spawn_suite, registered as Spawn.<name>, one after another in one process
// (or one per process with --gtest_filter, as ctest runs them).
#include <gtest/gtest.h>

#include <string>

#include "bench/spawn_case.hpp"
#include "platform/process.hpp"

namespace {

class SpawnCase : public testing::Test {
public:
    void TestBody() override {
        if (std::optional<std::string> failure = bench::spawn_case_failure()) FAIL() << *failure;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // As our runner does: a child that stops reading its input must not end
    // the process when the writer feeds it.
    platform::ignore_broken_pipe_signal();
    testing::InitGoogleTest(&argc, argv);
    for (std::size_t i = 0; i < bench::spawn_case_count(); ++i) {
        testing::RegisterTest("Spawn", bench::spawn_case_name(i).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              []() -> testing::Test* { return new SpawnCase; });
    }
    return RUN_ALL_TESTS();
}
