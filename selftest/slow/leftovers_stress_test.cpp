// The leftovers rounds (selftest/e2e/leftovers_e2e_test.cpp), many times
// over: a race that shows once in a hundred runs shows here. Half the rounds
// end the suite at once, whatever the other cases are doing (making their
// homes, starting nimbrel), a state no barrier can pin.
#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "selftest/e2e/leftovers_fixture.hpp"

namespace {

using e2e::EndComes;
using e2e::LeftoversTest;

// Process starts cost far more under Windows emulation.
const int kRounds = platform::kWindows ? 15 : 100;

TEST_F(LeftoversTest, AnOutputThatFailsMidRunManyTimes) {
    for (EndComes end : {EndComes::OnceOthersLinger, EndComes::AtOnce}) {
        for (int round = 0; round < kRounds; ++round) {
            if (!output_fails_mid_run(round, end)) return;
        }
    }
}

TEST_F(LeftoversTest, FailFastWithCasesStillRunningManyTimes) {
    for (EndComes end : {EndComes::OnceOthersLinger, EndComes::AtOnce}) {
        for (int round = 0; round < kRounds; ++round) {
            if (!fail_fast_with_cases_running(round, end)) return;
        }
    }
}

TEST_F(LeftoversTest, ARequestToTerminateManyTimes) {
    if (platform::kWindows) GTEST_SKIP() << "signals are POSIX";
    for (const e2e::TerminationRequest& request : e2e::kTerminationRequests) {
        SCOPED_TRACE(request.name);
        for (int round = 0; round < kRounds / 10; ++round) {
            if (!request_to_terminate(round, request.name, request.signal_number)) return;
        }
    }
}

}  // namespace
