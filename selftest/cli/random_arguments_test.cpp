// Thousands of random command lines, built from option names, values and
// junk: parsing never crashes, always answers the same for the same input,
// and every outcome is well formed.
#include <gtest/gtest.h>

#include <random>

#include "selftest/cli/outcome_check.hpp"
#include "selftest/cli/parse_helpers.hpp"

namespace runner {
namespace {

// Option names in several spellings, value words, gate pieces, empty and blank strings, and
// multibyte characters, so both reading and validation get exercised. The first argument is also
// drawn from this list.
const std::vector<std::string> kPieces = {
    "--include-ignored", "--ignored", "--force-run-in-process", "--exclude-should-panic", "--test", "--bench",
    "--list", "--fail-fast", "-h", "--help", "--h", "--logfile", "--no-capture", "--nocapture", "--test-threads",
    "--skip", "-q", "--quiet", "--exact", "--color", "--format", "--show-output", "-Z", "--Z", "--report-time",
    "--ensure-time", "--shuffle", "--shuffle-seed", "--", "-", "", "-qZ", "-qh", "--=", "=", "--list=",
    "unstable-options", "-Zunstable-options", "0", "+0", "+4", "18446744073709551616", "json", "junit", "terse",
    "auto", "never", "x", " ", "\xC3\xA9", "\xF0\x9F\x98\x80", "-\xC3\xA9",
};
// Single characters that form option-like junk when joined: dashes, '=', letters that name short
// options, a digit, a sign, a blank, a comma for duration-like text, and a multibyte character.
const std::vector<std::string> kJunkChars = {"-", "=", "q", "h", "Z", "x", "1", "+", " ", ",", "\xC3\xA9"};

class Generator {
public:
    // Seeded explicitly, so a given seed always yields the same sequence of command lines.
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    // The program name plus zero to eight arguments.
    std::vector<std::string> arguments() {
        std::vector<std::string> args = {pick(kPieces)};  // the program's name, even an odd one
        std::size_t count = below(9);
        for (std::size_t i = 0; i < count; ++i) args.push_back(argument());
        return args;
    }

    // Each of the seven variables is set with a chance of one in three, to a value drawn from a
    // list that mixes valid, malformed and reversed durations, seeds and flag values.
    MapEnvironment environment() {
        MapEnvironment env;
        const char* names[] = {"TESTRUN_ALLOW_UNSTABLE", "TESTRUN_NOCAPTURE", "TESTRUN_SHUFFLE", "TESTRUN_SHUFFLE_SEED",
                               "TESTRUN_TIME_UNIT", "TESTRUN_TIME_INTEGRATION", "TESTRUN_TIME_DOCTEST"};
        const char* values[] = {"", "0", "1", "+7", "x", "10,20", "20,10", "1,2,3", "18446744073709551615,1"};
        for (const char* name : names) {
            if (below(3) == 0) env.set(name, values[below(std::size(values))]);
        }
        return env;
    }

private:
    std::string argument() {
        // Half the time a known piece, a quarter of the time junk, and a quarter of the time two
        // pieces joined by '=' to reach the name=value form.
        switch (below(4)) {
            case 0: return junk();
            case 1: return pick(kPieces) + "=" + pick(kPieces);
            default: return pick(kPieces);
        }
    }

    std::string junk() {
        std::string text;
        // Zero to six characters, so empty junk arguments occur too.
        std::size_t length = below(7);
        for (std::size_t i = 0; i < length; ++i) text += pick(kJunkChars);
        return text;
    }

    // Uniform over 0 to bound-1; every caller passes a bound of at least one.
    std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
    const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }

    std::mt19937_64 random_;
};

TEST(RandomArguments, EveryOutcomeIsWellFormed) {
    // A fixed seed, so a failing round recurs on every run.
    Generator generator(20240611);
    // One counter for each ParseOutcome alternative, indexed by the variant's index.
    int kinds[4] = {};
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> args = generator.arguments();
        MapEnvironment env = generator.environment();
        ParseOutcome outcome = parse_command_line(args, env);
        ++kinds[outcome.index()];
        std::optional<std::string> problem = testing::outcome_problem(args, outcome);
        std::string shown;
        // Brackets make empty and blank arguments visible in the failure message.
        for (const std::string& arg : args) shown += "[" + arg + "] ";
        ASSERT_FALSE(problem) << *problem << "\narguments: " << shown;
        // A second parse of the same arguments and environment must describe the same outcome.
        ASSERT_EQ(testing::describe(parse_command_line(args, env)), testing::describe(outcome)) << shown;
    }
    // The generator reaches every kind of outcome, so the checks above bite.
    for (int count : kinds) EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace runner
