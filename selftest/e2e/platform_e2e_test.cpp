// What the platform changes for a user of the suite: a terminal emulator's
// pseudo-terminal seen through a named pipe, and a temporary directory whose
// name is not ASCII.
#include <gtest/gtest.h>

#include <thread>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/pipe.hpp"
#include "platform/process.hpp"
#include "platform/random.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/scratch_dir.hpp"
#include "selftest/e2e/exe_run.hpp"

namespace fs = std::filesystem;

namespace {

std::string random_hex() {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(*platform::os_random_u64()));
    return text;
}

// The suite's console report when its standard output is the named pipe of
// that name: what the pipe's server end reads.
std::string report_through_named_pipe(const std::string& pipe_name, platform::EnvOverrides env) {
    platform::Result<platform::PipeEnd> server = platform::create_named_pipe_server(pipe_name);
    if (!server) {
        ADD_FAILURE() << server.error().describe();
        return {};
    }
    platform::ChildSpec spec{selftest::built_program("new_alarm_intake"),
                             {"--exact", "stdin_body_accepted"},
                             std::move(env),
                             e2e::kRunnerVariables};
    spec.stdout_to = platform::path_from_utf8(platform::named_pipe_path(pipe_name));
    platform::Result<platform::Child> child = platform::spawn_child(spec);
    if (!child) {
        ADD_FAILURE() << child.error().describe();
        return {};
    }
    child->stdin_pipe().close();
    std::string report;
    std::thread reader([&] { EXPECT_TRUE(server->read_to_end(report).ok()); });
    std::string err;
    (void)child->stderr_pipe().read_to_end(err);
    EXPECT_EQ(child->wait().value_or(9999), 0u) << err;
    reader.join();
    return report;
}

TEST(PlatformE2eTest, TheMsysPseudoTerminalCountsAsATerminal) {
    if (!platform::kWindows) GTEST_SKIP() << "an msys pseudo-terminal is a Windows named pipe";
    // mintty names no terminal entry here, so the suite takes ANSI colours.
    const platform::EnvOverrides mintty{{"MSYSCON", "mintty.exe"}};
    const std::string coloured = "test stdin_body_accepted ... \x1b[32mok\x1b[0m\n";
    const std::string plain = "test stdin_body_accepted ... ok\n";

    std::string on_pty = report_through_named_pipe("msys-" + random_hex() + "-pty0-to-master", mintty);
    EXPECT_NE(on_pty.find(coloured), std::string::npos) << on_pty;
    std::string on_cygwin_pty = report_through_named_pipe("cygwin-" + random_hex() + "-pty3-from-master", mintty);
    EXPECT_NE(on_cygwin_pty.find(coloured), std::string::npos) << on_cygwin_pty;
    // Newer emulators give programs the pipes of their native mode.
    std::string on_nat_pty = report_through_named_pipe("msys-" + random_hex() + "-pty1-to-master-nat", mintty);
    EXPECT_NE(on_nat_pty.find(coloured), std::string::npos) << on_nat_pty;
    // Any other named pipe is no terminal.
    std::string on_pipe = report_through_named_pipe("msys-" + random_hex() + "-pipe-to-master", mintty);
    EXPECT_NE(on_pipe.find(plain), std::string::npos) << on_pipe;
}

TEST(PlatformE2eTest, ATemporaryDirectoryWithANonAsciiName) {
    selftest::ScratchDir temp("intake-J\xc3\xbcrgen-\xe2\x9c\x93");
    const std::string temp_text = platform::utf8_of(temp.path());
    // Each system has its own variable for the temporary directory.
    platform::EnvOverrides env{{"TMPDIR", temp_text}, {"TMP", temp_text}, {"TEMP", temp_text}};

    e2e::ExeRun passing = e2e::run_exe("new_alarm_intake", {"--test-threads", "1"}, env);
    EXPECT_EQ(passing.code, 0u) << passing.out;
    EXPECT_NE(passing.out.find("3 passed; 0 failed"), std::string::npos) << passing.out;

    // A nimbrel that shows its home: the homes were made there, under their
    // whole name.
    env.emplace_back("TESTRUN_BIN_EXE_nimbrel", platform::utf8_of(selftest::built_program("fake_nimbrel")));
    env.emplace_back("FAKE_NIMBREL_MODE", "describe-home");
    e2e::ExeRun shown = e2e::run_exe("new_alarm_intake", {"--test-threads", "1"}, env);
    EXPECT_EQ(shown.code, 101u);
    const std::string home_line = "HOME=" + platform::utf8_of(temp.path() / ".tmp");
    EXPECT_NE(shown.out.find(home_line), std::string::npos) << shown.out;

    EXPECT_TRUE(fs::is_empty(temp.path())) << "every home is removed";
}

}  // namespace
