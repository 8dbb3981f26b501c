// Windows: paths as the file layer hands them to the system.
//
// Without the extended-length form a path stops at MAX_PATH (260) code
// units, and a directory's at 248. In that form (\\?\C:\dir, and
// \\?\UNC\server\share\dir for a share) the limit is 32767, but the
// system takes the path as it is: it no longer turns / into \ or resolves
// . and .., so the path is first made absolute and normal, as the system
// itself would have made it. What users see (reports, errors, variables)
// keeps the ordinary form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform::windows {

// Writes the extended-length form of path, with its NUL, into out, which
// has room for capacity code units. A path already in an extended or device
// form (\\?\, \\.\, \??\) is copied as it is. Returns the form's length;
// when that does not fit, out holds nothing useful and the return is at
// least capacity. Returns 0 when the system cannot make the path absolute.
std::size_t extended_path_into(const wchar_t* path, wchar_t* out, std::size_t capacity) noexcept;

// The same as a string; the path as it is when it has no extended form, so
// that the system's own error then tells what is wrong with it.
std::wstring extended_path(const std::filesystem::path& path);

}  // namespace platform::windows
