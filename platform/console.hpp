// The process's standard streams and the machine it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

enum class StdStream { Output, Error };

// Writes every byte straight to the stream (no buffering in this process),
// retrying after interruptions.
Status write_std(StdStream stream, std::string_view bytes);

// Reads standard input to its end, or until `limit` bytes have arrived (an
// input that never ends included).
Result<std::string> read_std_input(std::size_t limit = std::numeric_limits<std::size_t>::max());

// Whether standard output is an interactive terminal: a console, or the
// named pipe behind the pseudo-terminal of an msys or cygwin terminal
// emulator.
bool stdout_is_terminal();

// The text attributes of the console behind standard output, for colour
// where no terminal-capability entry is known. Only the runner's main thread
// uses it.
class ConsoleAttributes {
public:
    // Nothing when standard output is not a console (never one on POSIX).
    static std::optional<ConsoleAttributes> of_stdout();

    // Sets the foreground to the standard colour n (0 black ... 7 white),
    // keeping the background.
    Status set_foreground(int color) const;
    // Restores the attributes found when this object was made.
    Status restore() const;

private:
    explicit ConsoleAttributes(std::uint16_t original) : original_(original) {}
    std::uint16_t original_;
};

// Number of processors this process may run on, when it can be had.
std::optional<std::size_t> available_parallelism();

}  // namespace platform
