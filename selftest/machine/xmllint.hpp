// Validates a JUnit document against the JUnit schema kept beside the tests,
// with xmllint (libxml2-utils) run as a child process. The build looks for
// xmllint when it is configured; without it, the schema check skips the test
// that asks for it and says why.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"

namespace selftest {

// The xmllint the build found, or empty.
inline constexpr std::string_view kXmllint = INTAKE_XMLLINT;

struct LintResult {
    bool started = false;
    std::uint32_t exit_code = 0;
    std::string messages;  // what xmllint wrote to its standard error
};

inline LintResult xmllint_junit(std::string_view document) {
    platform::ignore_broken_pipe_signal();
    LintResult result;
    platform::ChildSpec command{platform::path_from_utf8(kXmllint),
                                {"--noout", "--schema", INTAKE_SOURCE_DIR "/selftest/machine/junit-10.xsd", "-"},
                                {},
                                {}};
    platform::Result<platform::Child> child = platform::spawn_child(command);
    if (!child) {
        result.messages = child.error().describe();
        return result;
    }
    result.started = true;
    // xmllint reads all of its input before it says anything, and --noout
    // keeps its standard output empty, so one stream at a time is enough.
    platform::Status written = child->stdin_pipe().write_all(document);
    child->stdin_pipe().close();
    std::string ignored;
    (void)child->stderr_pipe().read_to_end(result.messages);
    (void)child->stdout_pipe().read_to_end(ignored);
    platform::Result<std::uint32_t> code = child->wait();
    result.exit_code = code ? *code : 255;
    if (!written) result.messages += "\nwriting the document failed: " + written.error().describe();
    return result;
}

// The document is valid by the JUnit schema. Without xmllint the calling
// test is marked skipped; its other checks still run and can still fail it.
inline void expect_schema_valid(std::string_view document) {
    if (platform::kWindows) {
        GTEST_SKIP() << "a Windows program cannot run the host's xmllint: the schema check of the Windows "
                        "executables runs from the Linux side (WineE2eTest)";
    }
    if (kXmllint.empty()) {
        GTEST_SKIP() << "xmllint was not found when the build was configured (it comes with libxml2-utils): "
                        "the JUnit schema check cannot run";
    }
    const LintResult lint = xmllint_junit(document);
    ASSERT_TRUE(lint.started) << lint.messages;
    EXPECT_EQ(lint.exit_code, 0u) << lint.messages << "\n" << document;
}

}  // namespace selftest
