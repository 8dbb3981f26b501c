// Windows keeps no terminal database of its own: entries are found only
// where TERMINFO, the home directory or TERMINFO_DIRS point. Lists of
// directories are separated by ';', since ':' follows a drive letter.
#include "platform/terminfo_dirs.hpp"

namespace platform {

char path_list_separator() { return ';'; }

std::vector<std::filesystem::path> standard_terminfo_dirs() { return {}; }

}  // namespace platform
