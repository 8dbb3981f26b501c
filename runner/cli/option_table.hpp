// The option table: every option the runner accepts, once, as data.
//
// Both the argument reader and the help text read this table, so an option's
// names, value name and description live in exactly one place. The table is
// constant; `option_table()` returns it in help order, with the hidden
// `--nocapture` last.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace runner::cli {

// One value per option, in table order; also the index into the table.
enum class OptionId : std::size_t {
    IncludeIgnored,
    Ignored,
    ForceRunInProcess,
    ExcludeShouldPanic,
    Test,
    Bench,
    List,
    FailFast,
    Help,
    Logfile,
    NoCapture,
    TestThreads,
    Skip,
    Quiet,
    Exact,
    Color,
    Format,
    ShowOutput,
    UnstableFlags,  // -Z
    ReportTime,
    EnsureTime,
    Shuffle,
    ShuffleSeed,
    NoCaptureDeprecated,  // --nocapture: accepted, never shown
};

inline constexpr std::size_t kOptionCount = static_cast<std::size_t>(OptionId::NoCaptureDeprecated) + 1;

struct OptionSpec {
    OptionId id;
    std::string_view short_name;  // empty or one character
    std::string_view long_name;   // empty or at least two characters
    std::string_view arg_name;    // shown in the help; empty for flags
    std::string_view description; // lines separated by '\n'; reflowed in the help
    bool takes_value = false;
    bool repeatable = false;      // only --skip
    bool unstable = false;        // needs -Z unstable-options
    bool hidden = false;          // accepted but left out of the help

    // The name used in the duplicate message: the long name, else the short.
    std::string_view display_name() const { return long_name.empty() ? short_name : long_name; }
};

// Every option, in table order (the order of OptionId).
std::span<const OptionSpec> option_table();

const OptionSpec& option(OptionId id);

// Lookups by name as written, without dashes; nothing when no option has it.
std::optional<OptionId> find_short_option(std::string_view name);
std::optional<OptionId> find_long_option(std::string_view name);

}  // namespace runner::cli
