// Where this operating system keeps terminal entries.
//
// The terminal-capability search is portable; these two facts are not. Each
// operating system's folder implements them.
#pragma once

#include <filesystem>
#include <vector>

namespace platform {

// The character between the directories of a list such as TERMINFO_DIRS
// (':' on POSIX, ';' on Windows, where ':' follows a drive letter).
char path_list_separator();

// The system's own entry directories, in search order. May be empty when
// the system has no database of its own.
std::vector<std::filesystem::path> standard_terminfo_dirs();

}  // namespace platform
