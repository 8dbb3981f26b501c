// Children at the edges: arguments that only survive with the right quoting,
// environment names that differ in case, pipe ends that no other child may
// hold, a crash, and an output that is a file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/process.hpp"
#include "selftest/common/built_programs.hpp"
#include "selftest/common/child_run.hpp"
#include "selftest/common/scratch_dir.hpp"

namespace {

// Runs child_fixture to its end with its input closed at once.
selftest::ChildRun run_child(std::vector<std::string> args, platform::EnvOverrides env = {}) {
    selftest::ChildRun done =
        selftest::run_child({selftest::built_program("child_fixture"), std::move(args), std::move(env), {}});
    EXPECT_TRUE(done.drained) << done.err;
    return done;
}

TEST(ChildEdges, EveryArgumentArrivesWholeWithoutAShell) {
    const std::vector<std::string> hard = {
        "plain",
        "$HOME",
        "*",
        "a\"b'c",
        "two words",
        "",
        "\"",
        "say \"hi\" twice",
        "trailing\\",
        "trailing two\\\\",
        "a\\\"b",
        "\\\\server\\share\\",
        "C:/Program Files/Git/gsd-plan-phase 19",
        "tab\there",
        "J\xc3\xbcrgen \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
        "--",
        "-x",
    };
    std::vector<std::string> args{"args"};
    args.insert(args.end(), hard.begin(), hard.end());
    selftest::ChildRun done = run_child(args);
    EXPECT_EQ(done.code, 0u);
    std::string expected;
    for (const std::string& arg : hard) expected += arg + "\n";
    EXPECT_EQ(done.out, expected);
}

// Entries of an env-all listing whose name is `name` in any case.
std::vector<std::string> entries_named(const std::string& listing, std::string_view name) {
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        std::string line = listing.substr(start, end - start);
        if (lower(line.substr(0, line.find('='))) == lower(std::string(name))) found.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return found;
}

TEST(ChildEdges, AnOverrideMeetsAnInheritedNameThatDiffersOnlyInCase) {
    // The relay inherits INTAKE_CASE_PROBE and hands its own child the
    // override intake_case_probe.
    selftest::ChildRun done = run_child({"relay-env", "intake_case_probe", "override"}, {{"INTAKE_CASE_PROBE", "inherited"}});
    ASSERT_EQ(done.code, 0u) << done.out;
    std::vector<std::string> found = entries_named(done.out, "intake_case_probe");
    if (platform::kWindows) {
        // One variable: names are the same without regard to case.
        EXPECT_EQ(found, std::vector<std::string>{"intake_case_probe=override"});
    } else {
        EXPECT_EQ(found, (std::vector<std::string>{"INTAKE_CASE_PROBE=inherited", "intake_case_probe=override"}));
    }
}

TEST(ChildEdges, PipeEndsOfOneChildAreHeldByNoOther) {
    // Children that wait for input are started and kept alive on another
    // thread while short children run here: were any of them to inherit a
    // short child's output pipe, reading that pipe would not end while they
    // live.
    std::atomic<bool> stop{false};
    std::atomic<bool> released_by_watchdog{false};
    std::mutex kept_lock;
    std::vector<platform::Child> kept;
    auto release_kept = [&] {
        std::lock_guard lock(kept_lock);
        for (platform::Child& child : kept) {
            child.stdin_pipe().close();
            (void)child.wait();
        }
        kept.clear();
    };
    std::thread keeper([&] {
        for (int i = 0; i < 32 && !stop; ++i) {
            platform::Result<platform::Child> child =
                platform::spawn_child({selftest::built_program("child_fixture"), {"cat"}, {}, {}});
            ASSERT_TRUE(child.ok()) << child.error().describe();
            std::lock_guard lock(kept_lock);
            kept.push_back(std::move(child).value());
        }
    });
    // Only a leak makes the reads below wait: then the kept children are let
    // go after a while, and the test fails instead of hanging.
    std::thread watchdog([&] {
        for (int tick = 0; tick < 600 && !stop; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stop) {
            released_by_watchdog = true;
            release_kept();
        }
    });
    for (int i = 0; i < 12; ++i) {
        selftest::ChildRun done = run_child({"args", "short", std::to_string(i)});
        EXPECT_EQ(done.out, "short\n" + std::to_string(i) + "\n");
    }
    stop = true;
    keeper.join();
    watchdog.join();
    release_kept();
    EXPECT_FALSE(released_by_watchdog) << "a short child's output pipe stayed open in another child";
}

TEST(ChildEdges, ACrashIsReportedWithItsWholeExitCode) {
    // A sanitizer in the child would take the fault and exit on its own terms.
    selftest::ChildRun done = run_child({"crash"}, {{"ASAN_OPTIONS", "handle_segv=0"}, {"TSAN_OPTIONS", "handle_segv=0"}});
    // An access violation on Windows; SIGSEGV (128 + 11) on POSIX.
    EXPECT_EQ(done.code, platform::kWindows ? 3221225477u : 139u);
}

TEST(ChildEdges, StandardOutputCanBeAFile) {
    const selftest::ScratchDir scratch("child_edges");
    const std::filesystem::path file = scratch.path() / "out.txt";
    ASSERT_TRUE(platform::write_file(file, ""));
    platform::ChildSpec spec{selftest::built_program("child_fixture"), {"args", "into", "the file"}, {}, {}};
    spec.stdout_to = file;
    platform::Result<platform::Child> child = platform::spawn_child(spec);
    ASSERT_TRUE(child.ok()) << child.error().describe();
    EXPECT_FALSE(child->stdout_pipe().is_open());
    child->stdin_pipe().close();
    EXPECT_EQ(child->wait().value_or(9999), 0u);
    EXPECT_EQ(platform::read_file(file).value_or(""), "into\nthe file\n");
    std::filesystem::remove(file);

    spec.stdout_to = file;  // gone now: a file that does not exist is an error, and no child starts
    platform::Result<platform::Child> missing = platform::spawn_child(spec);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

}  // namespace
