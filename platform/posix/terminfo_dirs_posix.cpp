// Where POSIX systems keep terminal entries: the administrator's directory
// first, then the ones the system's packages install.
#include "platform/terminfo_dirs.hpp"

#include "platform/path_text.hpp"

namespace platform {

char path_list_separator() { return ':'; }

std::vector<std::filesystem::path> standard_terminfo_dirs() {
    return {path_from_utf8("/etc/terminfo"), path_from_utf8("/lib/terminfo"), path_from_utf8("/usr/share/terminfo")};
}

}  // namespace platform
