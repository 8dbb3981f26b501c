// The process's standard streams and the machine it runs on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

enum class StdStream { Output, Error };

// Writes every byte straight to the stream (no buffering in this process),
// retrying after interruptions.
Status write_std(StdStream stream, std::string_view bytes);

// Reads standard input to its end.
Result<std::string> read_std_input();

// Whether standard output is an interactive terminal.
bool stdout_is_terminal();

// Number of processors this process may run on, when it can be had.
std::optional<std::size_t> available_parallelism();

}  // namespace platform
