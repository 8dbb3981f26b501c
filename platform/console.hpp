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
// retrying after interruptions. A console gets whole characters only: the
// start of a character whose other bytes are still to come is held back.
Status write_std(StdStream stream, std::string_view bytes);

// Writes out what the stream holds back: an unfinished character, as
// U+FFFD.
Status flush_std(StdStream stream);

// For the last words of a process that is crashing: writes the bytes as
// they are (no console conversion), allocating nothing and taking no lock,
// so that it is safe in a signal handler; stops at the first error.
void write_std_raw(StdStream stream, std::string_view bytes) noexcept;

// flush_std for both streams, at the end of the process: where anything is
// ever held back (Windows), exit_process and a return from main call it. A
// stream that another thread is writing at that moment is left alone.
void finish_std_streams();

// Reads standard input to its end, or until `limit` bytes have arrived (an
// input that never ends included). A console is read as the text typed
// into it, in UTF-8, up to a Ctrl+Z at the start of a line.
Result<std::string> read_std_input(std::size_t limit = std::numeric_limits<std::size_t>::max());

// Whether standard output is an interactive terminal: a console, or the
// named pipe behind the pseudo-terminal of an msys or cygwin terminal
// emulator.
bool stdout_is_terminal();

// Whether standard output is a console (never on POSIX).
bool stdout_is_console();

// Makes the console behind standard output act on escape sequences itself
// (virtual-terminal processing), as it then keeps doing. An error when
// standard output is no console or the console cannot (Windows before 10).
Status enable_stdout_escape_sequences();

// The text attributes of the console behind standard output, for colour
// where escape sequences are unknown or the console cannot act on them. Only
// the runner's main thread uses it.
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

// For tests of programs at a console (Windows; elsewhere there is none):
// - types text into the console of this process as key presses, a line feed
//   as the Enter key (an error of the Unsupported kind without consoles);
Status type_into_console(std::string_view text);
// - whether the console behind standard output acts on escape sequences
//   itself; nothing when standard output is no console.
std::optional<bool> stdout_console_takes_escape_sequences();

// Number of processors this process may run on, when it can be had.
std::optional<std::size_t> available_parallelism();

}  // namespace platform
