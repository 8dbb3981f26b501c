/*
 * Turns the options as read, plus a few environment variables, into RunOptions, or into the
 * outcome of the first fault. validate answers help before any checking; a Validator then runs its
 * steps in a fixed order, and each step returns an outcome only when it fails, which ends the run.
 * check_gate sets gate_open_, which the later gated steps read, so it must stay first. Every step
 * writes into the one RunOptions, which is moved into ParseRun only once all steps have passed.
 */
#include "runner/cli/validation.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "runner/cli/help_text.hpp"
#include "runner/cli/number_rules.hpp"
#include "runner/cli/time_thresholds.hpp"
#include "runner/env_names.hpp"

namespace runner::cli {

namespace {

using enum OptionId;

// The only value -Z accepts. Any other value is a usage error, even when the allow variable is
// set.
constexpr std::string_view kGateValue = "unstable-options";

// "what" is the kind of thing refused: flag, option or format.
std::string needs_gate(std::string_view what, std::string_view name) {
    // For example, needs_gate("format", "json") gives: The "json" format is only accepted on the
    // nightly compiler with -Z unstable-options.
    return "The \"" + std::string(name) + "\" " + std::string(what) +
           " is only accepted on the nightly compiler with -Z unstable-options";
}

std::string needs_gate(OptionId id) {
    const OptionSpec& entry = option(id);
    // The word comes from the option table: "option" for an entry that takes a value, "flag"
    // otherwise, followed by its long name.
    return needs_gate(entry.takes_value ? "option" : "flag", entry.long_name);
}

// A switch variable is on when set to anything but exactly "0".
bool switch_variable(const Environment& env, std::string_view name) {
    std::optional<std::string> value = env.text(name);
    // An unset variable is off. Any set value other than exactly "0", an empty one included, is
    // on.
    return value && *value != "0";
}

// Holds references to the arguments and the environment, so it must not outlive them. gate_open_
// is the state the steps share.
class Validator {
public:
    Validator(const ReadArguments& read, const Environment& env) : read_(read), env_(env) {}

    // Every step after help; nothing when the options are valid.
    std::optional<ParseOutcome> run() {
        // The loop stops at the first step that returns an outcome. Each step is a pointer to a
        // member, called on this.
        for (auto step : {&Validator::check_gate, &Validator::check_gated_flags, &Validator::build_time_options,
                          &Validator::take_shuffle, &Validator::take_shuffle_seed, &Validator::take_selection,
                          &Validator::take_test_threads, &Validator::take_color, &Validator::take_format}) {
            if (std::optional<ParseOutcome> failed = (this->*step)()) return failed;
        }
        // This step cannot fail, so it runs only after every checked step has passed.
        take_output_options();
        return std::nullopt;
    }

    RunOptions& options() { return options_; }

private:
    static ParseOutcome usage(std::string message) { return ParseUsageError{std::move(message)}; }

    std::optional<ParseOutcome> check_gate() {
        if (!read_.has(UnstableFlags)) return std::nullopt;
        // Only the presence of the allow variable is tested. Any value, "0" included, lets -Z
        // through, unlike the switch variables.
        if (!env_.text(env_names::kAllowUnstable)) {
            return usage("the option `Z` is only accepted on the nightly compiler");
        }
        if (read_.value(UnstableFlags) != kGateValue) return usage("Unrecognized option to `Z`");
        gate_open_ = true;
        return std::nullopt;
    }

    std::optional<ParseOutcome> check_gated_flags() {
        if (gate_open_) return std::nullopt;
        // When several gated flags are given, the first in this list is reported, whatever their
        // order on the command line. Shuffle, the shuffle seed, and the json and junit formats are
        // gated in their own steps.
        for (OptionId id : {ForceRunInProcess, ExcludeShouldPanic, FailFast, ReportTime, EnsureTime}) {
            if (read_.has(id)) return usage(needs_gate(id));
        }
        return std::nullopt;
    }

    std::optional<ParseOutcome> build_time_options() {
        // With the gate closed either flag has already failed.
        if (!read_.has(ReportTime) && !read_.has(EnsureTime)) return std::nullopt;
        // Only --ensure-time turns on fail_on_critical; --report-time alone just reads the limits.
        // A malformed time variable gives ParseFatal, not a usage error.
        OrFatal<TimingOptions> timing = read_timing_options(env_, read_.has(EnsureTime));
        if (auto* fatal = std::get_if<FatalError>(&timing)) return ParseFatal{std::move(fatal->message)};
        options_.time_options = std::get<TimingOptions>(timing);
        return std::nullopt;
    }

    std::optional<ParseOutcome> take_shuffle() {
        if (!gate_open_) {
            if (read_.has(Shuffle)) return usage(needs_gate(Shuffle));
            return std::nullopt;
        }
        // The shuffle variable is read only when the gate is open. With the gate closed, it is
        // ignored without any message.
        options_.shuffle = read_.has(Shuffle) || switch_variable(env_, env_names::kShuffle);
        return std::nullopt;
    }

    std::optional<ParseOutcome> take_shuffle_seed() {
        // The flag wins over the variable. A bad value is a usage error when it comes from the
        // flag, but fatal when it comes from the variable.
        if (read_.has(ShuffleSeed)) {
            if (!gate_open_) return usage(needs_gate(ShuffleSeed));
            auto seed = parse_u64_number(read_.value(ShuffleSeed));
            if (auto* reason = std::get_if<std::string>(&seed)) {
                return usage("argument for --shuffle-seed must be a number (error: " + *reason + ")");
            }
            options_.shuffle_seed = std::get<std::uint64_t>(seed);
            return std::nullopt;
        }
        if (!gate_open_) return std::nullopt;
        std::optional<std::string> value = env_.text(env_names::kShuffleSeed);
        if (!value) return std::nullopt;
        auto seed = parse_u64_number(*value);
        if (std::holds_alternative<std::string>(seed)) {
            return ParseFatal{std::string(env_names::kShuffleSeed) + " is `" + *value + "`, should be a number."};
        }
        options_.shuffle_seed = std::get<std::uint64_t>(seed);
        return std::nullopt;
    }

    std::optional<ParseOutcome> take_selection() {
        options_.filter_exact = read_.has(Exact);
        options_.list = read_.has(List);
        options_.run_benchmarks = read_.has(Bench);
        // Tests are skipped only for --bench without --test. --bench alone runs just benchmarks,
        // and no flag at all runs tests.
        options_.run_tests = !read_.has(Bench) || read_.has(Test);
        options_.skip = read_.values(Skip);
        options_.exclude_should_panic = read_.has(ExcludeShouldPanic);
        options_.force_run_in_process = read_.has(ForceRunInProcess);
        options_.fail_fast = read_.has(FailFast);
        // When neither flag is given, ignored_mode keeps the default of RunOptions.
        if (read_.has(IncludeIgnored) && read_.has(Ignored)) {
            return usage("the options --include-ignored and --ignored are mutually exclusive");
        }
        if (read_.has(IncludeIgnored)) options_.ignored_mode = IgnoredMode::Include;
        if (read_.has(Ignored)) options_.ignored_mode = IgnoredMode::Only;
        return std::nullopt;
    }

    std::optional<ParseOutcome> take_test_threads() {
        if (!read_.has(TestThreads)) return std::nullopt;
        auto threads = parse_u64_number(read_.value(TestThreads));
        if (auto* reason = std::get_if<std::string>(&threads)) {
            return usage("argument for --test-threads must be a number > 0 (error: " + *reason + ")");
        }
        // The number parser accepts 0, so zero is refused here with its own message.
        if (std::get<std::uint64_t>(threads) == 0) return usage("argument for --test-threads must not be 0");
        options_.test_threads = std::get<std::uint64_t>(threads);
        return std::nullopt;
    }

    std::optional<ParseOutcome> take_color() {
        if (!read_.has(Color)) return std::nullopt;
        const std::string& value = read_.value(Color);
        if (value == "auto") {
            options_.color = ColorMode::Auto;
        } else if (value == "always") {
            options_.color = ColorMode::Always;
        } else if (value == "never") {
            options_.color = ColorMode::Never;
        } else {
            return usage("argument for --color must be auto, always, or never (was " + value + ")");
        }
        return std::nullopt;
    }

    std::optional<ParseOutcome> take_format() {
        if (!read_.has(Format)) {
            // Without --format, -q chooses terse. With --format, -q has no effect.
            options_.format = read_.has(Quiet) ? ReportFormat::Terse : ReportFormat::Pretty;
            return std::nullopt;
        }
        const std::string& value = read_.value(Format);
        if (value == "pretty") {
            options_.format = ReportFormat::Pretty;
        } else if (value == "terse") {
            options_.format = ReportFormat::Terse;
        } else if (value == "json" || value == "junit") {
            // json and junit are gated under the word "format", after the spelling has been
            // recognised.
            if (!gate_open_) return usage(needs_gate("format", value));
            options_.format = value == "json" ? ReportFormat::Json : ReportFormat::Junit;
        } else {
            return usage("argument for --format must be pretty, terse, json or junit (was " + value + ")");
        }
        return std::nullopt;
    }

    void take_output_options() {
        options_.show_output = read_.has(ShowOutput);
        options_.no_capture = read_.has(NoCapture) || read_.has(NoCaptureDeprecated) ||
                              switch_variable(env_, env_names::kNoCapture);
        // The free arguments become the name filters.
        options_.filters = read_.free;
        if (read_.has(Logfile)) options_.log_file = read_.value(Logfile);
    }

    const ReadArguments& read_;
    const Environment& env_;
    bool gate_open_ = false;
    RunOptions options_;
};

}  // namespace

ParseOutcome validate(const ReadArguments& read, const Environment& env, std::string_view program_name) {
    // Help comes first, so a bad value elsewhere does not hide it.
    if (read.has(Help)) return ParseHelpShown{help_text(program_name)};
    Validator validator(read, env);
    // On failure the Validator's partial options are dropped; only a full pass moves them into
    // ParseRun.
    if (std::optional<ParseOutcome> failed = validator.run()) return std::move(*failed);
    return ParseRun{std::move(validator.options())};
}

}  // namespace runner::cli
