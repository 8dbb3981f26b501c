// Rules of Windows paths as pure text work, with no system calls, so that
// they are built and tested on every platform. Paths come as UTF-8 (or
// WTF-8) text; the rules look at ASCII characters only.
#pragma once

#include <string_view>

namespace platform {

// Whether a Windows path names its place without reference to a current
// drive or directory: a drive with its root ("C:\", "C:/"), a share
// ("\\server\share"), or the extended-length and device forms ("\\?\",
// "\\.\", "\??\"). "\dir" (the root of the current drive) and "C:dir"
// (the current directory of drive C:) are relative.
bool is_absolute_windows_path(std::string_view path);

// Whether Windows starts the file through cmd.exe, which reads the command
// line again by rules of its own (%NAME% expands even inside quotes; & and
// | start another command): an extension ".bat" or ".cmd" in any case,
// also behind the dots and blanks that Windows drops from the end of a name.
bool is_batch_file_name(std::string_view path);

}  // namespace platform
