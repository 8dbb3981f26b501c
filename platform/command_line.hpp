// The Windows command line of a child: one string that the child's start-up
// code splits back into the argument vector (CommandLineToArgvW's rules).
//
// Pure text work with no system calls, so it is built and tested on every
// platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One argument in the standard quoting convention: as it is when it holds
// no blank, tab, line feed, vertical tab or double quote and is not empty;
// otherwise between double quotes, with each double quote written as \" and
// the backslashes before a double quote or before the closing quote doubled.
std::wstring quote_windows_argument(std::wstring_view argument);

// The program (quoted by the simpler rule of the first word, which knows no
// escapes) followed by each argument, separated by single blanks.
std::wstring windows_command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace platform
