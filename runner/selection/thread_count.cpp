/*
 * Decides how many cases may run at once, taking the first source present: the command-line count,
 * the test-threads variable, the available processor count, then 1.
 */
#include "runner/selection/thread_count.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include "runner/cli/number_rules.hpp"
#include "runner/env_names.hpp"

namespace runner {
namespace {

// More threads than a machine word can count is the same as "no limit".
std::size_t to_size(std::uint64_t count) {
    // On a 32-bit size_t, a count of 2^32 clamps to 4294967295 instead of wrapping to 0.
    constexpr std::uint64_t kMax = std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(count > kMax ? kMax : count);
}

}  // namespace

OrFatal<std::size_t> thread_count(const RunOptions& options, const Environment& env,
                                  std::optional<std::size_t> available) {
    if (options.test_threads) return to_size(*options.test_threads);

    if (std::optional<std::string> value = env.text(env_names::kTestThreads)) {
        const auto parsed = parse_u64_number(*value);
        const std::uint64_t* count = std::get_if<std::uint64_t>(&parsed);
        if (count == nullptr || *count == 0) {
            return FatalError{std::string(env_names::kTestThreads) + " is `" + *value +
                              "`, should be a positive integer."};
        }
        return to_size(*count);
    }

    // An available count of 0 is treated as unknown and falls back to 1.
    if (available && *available > 0) return *available;
    return std::size_t{1};
}

}  // namespace runner
