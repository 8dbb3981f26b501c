// Child processes: argument vectors, environment, exit codes and pipes.
#include <gtest/gtest.h>

#include <thread>

#include "platform/os.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/child_run.hpp"

namespace {

// The child_fixture program, looked up once; every test here runs it with a subcommand as its
// first argument ("env", "exit", "cat", "flood", ...).
const std::filesystem::path kChild = selftest::built_program("child_fixture");

// Runs a child to its end, feeding input while both outputs are drained.
selftest::ChildRun run(std::vector<std::string> args, platform::EnvOverrides env = {}, std::string input = {},
                       std::vector<std::string> removals = {}) {
    // The spec is program, arguments, environment overrides, then removals. A run whose outputs
    // were not fully drained fails the test without stopping it, and the run still comes back so
    // its other fields can be checked.
    selftest::ChildRun done = selftest::run_child({kChild, std::move(args), std::move(env), std::move(removals)}, input);
    EXPECT_TRUE(done.drained) << done.err;
    return done;
}

class ProcessTest : public ::testing::Test {
protected:
    // Runs once before any test in the suite; the test that writes to a child that has stopped
    // reading expects an error back, not a signal ending the test process.
    static void SetUpTestSuite() { platform::ignore_broken_pipe_signal(); }
};

TEST_F(ProcessTest, EnvironmentOverridesReplaceAndAddWithTheLastWinning) {
    // HOME is given twice and the later "/isolated" wins. The "env" child prints one line per name
    // in the order asked, "NAME=value" or "NAME unset", so everything before "PATH" is exactly
    // HOME then INTAKE_NEW.
    selftest::ChildRun done = run({"env", "HOME", "INTAKE_NEW", "PATH"},
                        {{"HOME", "/first"}, {"INTAKE_NEW", "x"}, {"HOME", "/isolated"}});
    EXPECT_EQ(done.out.substr(0, done.out.find("PATH")), "HOME=/isolated\nINTAKE_NEW=x\n");
    EXPECT_NE(done.out.find("PATH="), std::string::npos) << "other variables are inherited";
    EXPECT_EQ(done.out.find("PATH unset"), std::string::npos) << "other variables are inherited";
}

TEST_F(ProcessTest, RemovedVariablesAreAbsentInTheChildUnlessOverridden) {
    // Set here, so only a removal that reaches the child keeps it out.
    ASSERT_TRUE(platform::get_env("PATH").has_value());
    // HOME is both removed and overridden, and the override wins. INTAKE_NEW is removed though
    // nothing sets it, and it simply stays unset.
    selftest::ChildRun done = run({"env", "PATH", "HOME", "INTAKE_NEW"}, {{"HOME", "/isolated"}}, {}, {"PATH", "HOME", "INTAKE_NEW"});
    EXPECT_EQ(done.out, "PATH unset\nHOME=/isolated\nINTAKE_NEW unset\n");
}

TEST_F(ProcessTest, ExitCodesComeBackAndASignalNeverLooksLikeSuccess) {
    // 255, the largest code one byte holds, must come back unchanged.
    EXPECT_EQ(run({"exit", "0"}).code, 0u);
    EXPECT_EQ(run({"exit", "3"}).code, 3u);
    EXPECT_EQ(run({"exit", "255"}).code, 255u);
    // POSIX: SIGABRT (128 + 6); Windows: abort's own exit code.
    EXPECT_EQ(run({"abort"}).code, platform::kWindows ? 3u : 128u + 6u);
}

TEST_F(ProcessTest, AProgramThatCannotBeStartedIsAnError) {
    const std::string program = platform::kWindows ? "C:\\nonexistent\\program.exe" : "/nonexistent/program";
    platform::Result<platform::Child> missing = platform::spawn_child({program, {}, {}, {}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(platform::error_kind_name(missing.error().code), "NotFound");
    EXPECT_NE(missing.error().describe().find(program), std::string::npos);
}

TEST_F(ProcessTest, LargeInputAndOutputOnEveryStreamDoNotStallAndArriveInOrder) {
    // No byte repeats with a period that divides the reader's block sizes.
    std::string input;
    // The byte at i is i*7 mod 251; 251 is prime, so for example i=36 gives 252 mod 251 = 1. The
    // extra 17 bytes leave a short final block.
    for (std::size_t i = 0; i < 3 * 1024 * 1024 + 17; ++i) input.push_back(static_cast<char>(i * 7 % 251));
    platform::Result<platform::Child> child = platform::spawn_child({kChild, {"cat"}, {}, {}});
    ASSERT_TRUE(child.ok());
    // The cat child writes back as it reads, so writing all 3 MiB before reading would fill both
    // pipes and stall both processes. Closing stdin afterwards ends the child's input, so it exits
    // and read_to_end can return.
    std::thread writer([&] {
        (void)child->stdin_pipe().write_all(input);
        child->stdin_pipe().close();
    });
    // Reading to the end appends to what the string held.
    std::string out = "held before:";
    EXPECT_TRUE(child->stdout_pipe().read_to_end(out).ok());
    writer.join();
    EXPECT_EQ(*child->wait(), 0u);
    // 12 is the length of "held before:".
    EXPECT_EQ(out.size(), 12 + input.size());
    EXPECT_TRUE(out == "held before:" + input);

    // The child writes 5 MiB to stdout and 5 MiB to stderr; run drains both together, so the child
    // never blocks on a full stderr while stdout is being read.
    selftest::ChildRun flood = run({"flood", std::to_string(5 * 1024 * 1024)});
    EXPECT_EQ(flood.out.size(), 5u * 1024 * 1024);
    EXPECT_EQ(flood.err.size(), 5u * 1024 * 1024);
}

TEST_F(ProcessTest, WritingToAChildThatStoppedReadingIsAnErrorNotASignal) {
    platform::Result<platform::Child> child = platform::spawn_child({kChild, {"ignore-stdin"}, {}, {}});
    ASSERT_TRUE(child.ok());
    // Waiting first means the child has exited and its reading end is gone before the 1 MiB write
    // starts.
    ASSERT_EQ(*child->wait(), 0u);
    platform::Status written = child->stdin_pipe().write_all(std::string(1 << 20, 'x'));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(platform::error_kind_name(written.error().code), "BrokenPipe");
}

TEST_F(ProcessTest, TheProcessKnowsItsArgumentsAndItsExecutable) {
    std::vector<std::string> args = platform::process_arguments();
    ASSERT_FALSE(args.empty());
    // args[0] names this test binary.
    EXPECT_NE(args[0].find("platform_tests"), std::string::npos);
    platform::Result<std::filesystem::path> exe = platform::current_executable_path();
    ASSERT_TRUE(exe.ok());
    EXPECT_TRUE(exe->is_absolute());
    // The file name carries the platform's executable suffix.
    EXPECT_EQ(exe->filename(), "platform_tests" + std::string(platform::executable_suffix()));
}

}  // namespace
