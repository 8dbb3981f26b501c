/*
 * Runs the command line through the syntax reader and then validation, turning a reading error
 * into a ParseUsageError.
 */
#include "runner/cli/parse.hpp"

#include <span>

#include "runner/cli/argument_reader.hpp"
#include "runner/cli/validation.hpp"

namespace runner {

ParseOutcome parse_command_line(const std::vector<std::string>& args, const Environment& env) {
    // With an empty args, the usage line shows "..." and nothing is parsed.
    std::string_view program_name = args.empty() ? std::string_view("...") : std::string_view(args.front());
    std::span<const std::string> rest(args);
    if (!rest.empty()) rest = rest.subspan(1);
    auto read = cli::read_arguments(rest);
    if (auto* error = std::get_if<cli::ReadError>(&read)) return ParseUsageError{std::move(error->message)};
    return cli::validate(std::get<cli::ReadArguments>(read), env, program_name);
}

}  // namespace runner
