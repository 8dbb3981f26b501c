// CTest discovery of a suite's cases (cmake/testrun_discover.cmake): the
// discovered tests are exactly the cases of the built executable's listing,
// each running it with --exact <case>, ignored cases disabled, through the
// cross-compiling emulator when there is one.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "selftest/e2e/exe_run.hpp"
#include "selftest/machine/json_check.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// A test as ctest's JSON view shows it. command is its full argument vector, and disabled comes
// from its DISABLED property.
struct DiscoveredTest {
    std::string name;
    std::vector<std::string> command;
    bool disabled = false;

    // The last two words, such as "--exact passes" for {emulator, suite, "--exact", "passes"};
    // this is empty for a command shorter than two words.
    std::string filter() const { return command.size() >= 2 ? command[command.size() - 2] + " " + command.back() : ""; }
};

// The tests ctest knows in a build directory, as its JSON view shows them.
// Tools and programs of the build, as paths.
fs::path ctest_program() { return platform::path_from_utf8(INTAKE_CTEST_COMMAND); }
fs::path cmake_program() { return platform::path_from_utf8(INTAKE_CMAKE_COMMAND); }
fs::path built(std::string_view name) { return platform::path_from_utf8(e2e::bin(name)); }

// Runs ctest with --show-only=json-v1, limited by -R to names matching regex, and keeps its tests
// in the order it lists them. The result is empty when the output does not parse or has no "tests"
// member; the expectations above record that failure.
std::vector<DiscoveredTest> ctest_tests(const fs::path& build, const std::string& regex) {
    e2e::ExeRun run = e2e::run_program(ctest_program(),
                                       {"--test-dir", platform::utf8_of(build), "--show-only=json-v1", "-R", regex});
    EXPECT_EQ(run.code, 0u) << run.err;
    std::optional<selftest::JsonValue> view = selftest::JsonParser(run.out).document();
    EXPECT_TRUE(view) << run.out;
    std::vector<DiscoveredTest> tests;
    if (!view || !view->member("tests")) return tests;
    for (const selftest::JsonValue& test : view->member("tests")->items) {
        DiscoveredTest found{test.member("name")->text, {}, false};
        if (const selftest::JsonValue* command = test.member("command")) {
            for (const selftest::JsonValue& word : command->items) found.command.push_back(word.text);
        }
        if (const selftest::JsonValue* properties = test.member("properties")) {
            for (const selftest::JsonValue& property : properties->items) {
                if (property.member("name")->text == "DISABLED") found.disabled = property.member("value")->boolean;
            }
        }
        tests.push_back(std::move(found));
    }
    return tests;
}

// The case names of a pretty listing ("<name>: test" or "<name>: benchmark").
std::vector<std::string> listed_names(const fs::path& exe) {
    // Reading stops at the first empty line. Each name is the text before the last ": ", so "a: b:
    // test" gives "a: b".
    e2e::ExeRun run = e2e::run_program(exe, {"--list"});
    EXPECT_EQ(run.code, 0u) << run.err;
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line) && !line.empty();) names.push_back(line.substr(0, line.rfind(": ")));
    return names;
}

std::vector<std::string> names_of(const std::vector<DiscoveredTest>& tests) {
    std::vector<std::string> names;
    for (const DiscoveredTest& test : tests) names.push_back(test.name);
    return names;
}

std::vector<std::string> with_prefix(const std::string& prefix, const std::vector<std::string>& names) {
    std::vector<std::string> prefixed;
    for (const std::string& name : names) prefixed.push_back(prefix + name);
    return prefixed;
}

// ctest is a program of the host: a Windows test cannot run it. The Windows
// build's own ctest run shows its discovery, through Wine.
#define SKIP_ON_WINDOWS()                                                                               \
    if (platform::kWindows) {                                                                           \
        GTEST_SKIP() << "a Windows program cannot run the host's ctest; running the Windows build's ctest " \
                        "shows its discovery through the emulator";                                     \
    }

// The command's third word from the end must be the same file as the built suite. fs::equivalent
// accepts a different spelling of the same path.
TEST(DiscoveryTest, IntakeCasesAreTheSuitesListing) {
    SKIP_ON_WINDOWS();
    const fs::path suite = built("new_alarm_intake");
    std::vector<std::string> cases = listed_names(suite);
    ASSERT_EQ(cases.size(), 3u);
    // The suite's own test directory: a ctest there keeps its log apart from
    // the ctest running this test.
    std::vector<DiscoveredTest> tests = ctest_tests(platform::path_from_utf8(INTAKE_SUITE_TEST_DIR), "^new_alarm_intake/");
    EXPECT_EQ(names_of(tests), with_prefix("new_alarm_intake/", cases));
    for (std::size_t i = 0; i < tests.size() && i < cases.size(); ++i) {
        EXPECT_EQ(tests[i].filter(), "--exact " + cases[i]);
        ASSERT_GE(tests[i].command.size(), 3u);
        EXPECT_TRUE(fs::equivalent(platform::path_from_utf8(tests[i].command[tests[i].command.size() - 3]), suite))
            << tests[i].command[0];
        EXPECT_FALSE(tests[i].disabled) << tests[i].name;
    }
}

TEST(DiscoveryTest, IntakeCasesPassAgainstOurNimbrelWhateverTheShellNames) {
    SKIP_ON_WINDOWS();
    // The variable points at a path that does not exist. All three cases must still pass, so they
    // do not depend on its value.
    e2e::ExeRun run = e2e::run_program(ctest_program(), {"--test-dir", INTAKE_SUITE_TEST_DIR, "-R", "^new_alarm_intake/"},
                                       {{"TESTRUN_BIN_EXE_nimbrel", "/nonexistent/nimbrel"}});
    EXPECT_EQ(run.code, 0u) << run.out << run.err;
    EXPECT_NE(run.out.find("100% tests passed, 0 tests failed out of 3"), std::string::npos) << run.out;
}

// A throw-away CMake project that declares an imported suite through the
// discovery function, with a fake emulator that logs each command it runs.
class DiscoveryProject : public testing::Test {
protected:
    // Skips when cmake cannot run, then builds the project in a fresh temporary directory. The
    // project enables no languages, so configuring needs no compiler. The suite is an imported
    // target at dir/suite, which each test installs before configure.
    void SetUp() override {
        e2e::ExeRun cmake = e2e::run_program(cmake_program(), {"--version"});
        if (cmake.code != 0) GTEST_SKIP() << "cmake cannot run here: " << cmake.err;
        platform::Result<intake::TempDirHandle> made = intake::make_temp_dir();
        ASSERT_TRUE(made) << made.error().describe();
        dir_.emplace(std::move(made).value());
        write(dir_->path() / "CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.25)\n"
              "project(discovery_project NONE)\n"
              "enable_testing()\n"
              "include(\"" INTAKE_SOURCE_DIR "/cmake/testrun_discover.cmake\")\n"
              "add_executable(suite IMPORTED)\n"
              "set_target_properties(suite PROPERTIES IMPORTED_LOCATION \"${CMAKE_SOURCE_DIR}/suite\")\n"
              "testrun_discover_tests(suite)\n");
        // The emulator appends its arguments to its own path plus ".log", which emulator_log
        // reads, then runs the command it was given.
        write(emulator(), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$0.log\"\nexec \"$@\"\n", true);
    }

    fs::path suite() const { return dir_->path() / "suite"; }
    fs::path build() const { return dir_->path() / "build"; }
    fs::path emulator() const { return dir_->path() / "emulator"; }

    static void write(const fs::path& file, std::string_view text, bool executable = false) {
        ASSERT_TRUE(platform::write_file(file, text));
        // Only the owner's execute bit is added, enough for the shell scripts to run.
        if (executable) fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
    }

    // Puts a "rebuilt" suite in place: a copy of exe, newer than any listing.
    void install_suite(const fs::path& exe) {
        fs::copy_file(exe, suite(), fs::copy_options::overwrite_existing);
        // The copy's time is set two seconds ahead of now, not taken from exe.
        fs::last_write_time(suite(), fs::file_time_type::clock::now() + std::chrono::seconds(2));
    }

    // Sets the emulator script as CMAKE_CROSSCOMPILING_EMULATOR, so the discovery commands and the
    // discovered tests run through it and leave lines in its log.
    void configure() {
        e2e::ExeRun run = e2e::run_program(
            cmake_program(), {"-S", platform::utf8_of(dir_->path()), "-B", platform::utf8_of(build()), "-G", "Ninja",
                                   "-DCMAKE_CROSSCOMPILING_EMULATOR=" + platform::utf8_of(emulator())});
        ASSERT_EQ(run.code, 0u) << run.out << run.err;
    }

    e2e::ExeRun ctest(std::vector<std::string> args) {
        // Every call targets the project's build directory; the caller's arguments follow.
        args.insert(args.begin(), {"--test-dir", platform::utf8_of(build())});
        return e2e::run_program(ctest_program(), std::move(args));
    }

    std::string emulator_log() const {
        platform::Result<std::string> log = platform::read_file(platform::path_from_utf8(platform::utf8_of(emulator()) + ".log"));
        // An empty string when the emulator has never run and so wrote no log.
        return log ? *log : "";
    }

    std::optional<intake::TempDirHandle> dir_;
};

TEST_F(DiscoveryProject, EveryCaseOfTheFixtureRegistryIgnoredOnesDisabled) {
    install_suite(built("registry_fixture"));
    configure();
    std::vector<std::string> cases = listed_names(built("registry_fixture"));
    std::vector<DiscoveredTest> tests = ctest_tests(build(), ".");
    EXPECT_EQ(names_of(tests), with_prefix("suite/", cases));
    // The fixture's ignored cases, as its source declares them.
    const std::set<std::string> ignored{"suite/ignored_plain", "suite/ignored_with_message", "suite/terminates"};
    for (const DiscoveredTest& test : tests) {
        // Exactly the three cases in the set must be disabled. For example, "suite/passes" must
        // not be, while "suite/terminates" must.
        EXPECT_EQ(test.disabled, ignored.count(test.name) == 1) << test.name;
        ASSERT_FALSE(test.command.empty());
        EXPECT_EQ(test.command[0], platform::utf8_of(emulator())) << test.name;
        // substr(6) drops the "suite/" prefix, so --exact gets the bare case name.
        EXPECT_EQ(test.filter(), "--exact " + test.name.substr(6)) << test.name;
    }
}

TEST_F(DiscoveryProject, DiscoveredTestsRunTheirCaseThroughTheEmulator) {
    install_suite(built("registry_fixture"));
    configure();
    EXPECT_EQ(ctest({"-R", "^suite/passes$"}).code, 0u);
    EXPECT_NE(ctest({"-R", "^suite/fails_check$"}).code, 0u);
    e2e::ExeRun ignored = ctest({"-R", "^suite/ignored_plain$"});
    // A disabled test is reported as not run rather than passed or failed.
    EXPECT_NE(ignored.out.find("Not Run (Disabled)"), std::string::npos) << ignored.out;

    const std::string log = emulator_log();
    const std::string exe = platform::utf8_of(suite());
    // The listing call and both --exact runs went through the emulator. No --exact for
    // ignored_plain means ctest never launched the disabled case.
    EXPECT_NE(log.find(exe + " -Z unstable-options --format json --list\n"), std::string::npos) << log;
    EXPECT_NE(log.find(exe + " --exact passes\n"), std::string::npos) << log;
    EXPECT_NE(log.find(exe + " --exact fails_check\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("--exact ignored_plain"), std::string::npos) << log;
}

TEST_F(DiscoveryProject, ARebuiltSuiteIsListedAgainWithoutCMake) {
    install_suite(built("registry_fixture"));
    configure();
    EXPECT_EQ(names_of(ctest_tests(build(), ".")), with_prefix("suite/", listed_names(built("registry_fixture"))));
    // Another registry in the same place, as if cases had been added and the
    // suite rebuilt; CMake does not run again.
    install_suite(built("new_alarm_intake"));
    // The names follow the new executable without CMake running again, so the listing is redone
    // from the newer file when ctest reads the tests.
    EXPECT_EQ(names_of(ctest_tests(build(), ".")), with_prefix("suite/", listed_names(built("new_alarm_intake"))));
}

TEST_F(DiscoveryProject, ASuiteThatCannotBeListedIsOneFailingTest) {
    // The suite is a script that fails its listing with exit 3. Discovery must then give the
    // single test suite/NOT_LISTED, and running ctest must fail.
    write(suite(), "#!/bin/sh\necho cannot list >&2\nexit 3\n", true);
    configure();
    EXPECT_EQ(names_of(ctest_tests(build(), ".")), std::vector<std::string>{"suite/NOT_LISTED"});
    EXPECT_NE(ctest({}).code, 0u);
}

}  // namespace
