// Finding a terminal's entry file among the database directories.
#include "terminfo/search.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/terminfo_dirs.hpp"

namespace fs = std::filesystem;

namespace terminfo {

namespace {

// Caps a terminal name's length; is_terminal_name rejects anything longer before any path is built
// from it.
constexpr std::size_t kMaxNameLength = 128;

// A variable's value, with an empty one taken as unset.
std::optional<std::string> non_empty(const TerminfoSearch& search, std::string_view name) {
    std::optional<std::string> value = search.env(name);
    // An empty value counts as unset, so a variable set to nothing adds no empty path to the
    // search.
    if (value && value->empty()) return std::nullopt;
    return value;
}

// Splits the list at the separator; each empty element (leading, trailing or doubled separators,
// or an empty list) inserts the standard directories at that point. With ':' as separator,
// ":/opt/ti" gives the standard directories, then /opt/ti.
void add_list(std::vector<fs::path>& dirs, std::string_view list, const TerminfoSearch& search) {
    while (true) {
        std::size_t end = list.find(search.list_separator);
        std::string_view element = list.substr(0, end);
        if (element.empty()) {
            dirs.insert(dirs.end(), search.standard_dirs.begin(), search.standard_dirs.end());
        } else {
            dirs.push_back(platform::path_from_utf8(element));
        }
        // The last element has no separator after it: find gives npos and substr took the rest.
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
}

// The file's bytes when it is a regular file no larger than an entry can
// be. At most one byte past that limit is read, whatever the file's size.
std::optional<std::string> read_entry_file(const fs::path& path) {
    std::error_code ec;
    // Only regular files: opening a FIFO would wait for a writer.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // One byte past the limit is allowed for, so an oversized file shows up as a count above the
    // limit rather than being silently cut short.
    std::string bytes(kMaxTerminfoFileSize + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Only bad() means failure; a short file sets eof and fail, which is expected here.
    if (file.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > kMaxTerminfoFileSize) return std::nullopt;
    return bytes;
}

}  // namespace

TerminfoSearch TerminfoSearch::from_process() {
    return TerminfoSearch{[](std::string_view name) { return platform::get_env(name); },
                          platform::standard_terminfo_dirs(), platform::path_list_separator()};
}

bool is_terminal_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    // Rejecting "." and any ".." keeps the name from leading out of the letter or hex
    // subdirectory.
    if (name == "." || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c > ' ' && c < 0x7f && c != '/' && c != '\\' && c != ':'; });
}

std::vector<fs::path> terminfo_search_dirs(const TerminfoSearch& search) {
    std::vector<fs::path> dirs;
    if (std::optional<std::string> dir = non_empty(search, "TERMINFO")) dirs.push_back(platform::path_from_utf8(*dir));
    std::optional<std::string> home = non_empty(search, "HOME");
    if (!home) home = non_empty(search, "USERPROFILE");
    // USERPROFILE is used only when HOME is unset or empty.
    if (home) dirs.push_back(platform::path_from_utf8(*home) / platform::path_from_utf8(".terminfo"));
    // Unlike TERMINFO and HOME, an empty value is kept: its one empty element stands for the
    // standard directories.
    if (std::optional<std::string> list = search.env("TERMINFO_DIRS")) add_list(dirs, *list, search);
    dirs.insert(dirs.end(), search.standard_dirs.begin(), search.standard_dirs.end());

    // The first occurrence keeps its place. Paths compare as written, so two spellings of one
    // directory both stay.
    std::vector<fs::path> unique;
    for (fs::path& dir : dirs) {
        if (std::find(unique.begin(), unique.end(), dir) == unique.end()) unique.push_back(std::move(dir));
    }
    return unique;
}

std::optional<TerminfoEntry> find_terminfo_entry(std::string_view name, const TerminfoSearch& search) {
    if (!is_terminal_name(name)) return std::nullopt;
    static constexpr char kHexDigits[] = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(name.front());
    const std::string letter_dir(1, name.front());
    // The first byte as two hex digits, read unsigned: 'x' (0x78) gives "78".
    const std::string hex_dir{kHexDigits[first >> 4], kHexDigits[first & 0xf]};
    const fs::path file = platform::path_from_utf8(name);
    for (const fs::path& dir : terminfo_search_dirs(search)) {
        // The letter subdirectory is tried before the hex one in each directory; an unreadable or
        // malformed file moves on to the next candidate.
        for (const std::string& subdir : {letter_dir, hex_dir}) {
            std::optional<std::string> bytes = read_entry_file(dir / platform::path_from_utf8(subdir) / file);
            if (!bytes) continue;
            if (std::optional<TerminfoEntry> entry = parse_terminfo_entry(*bytes)) return entry;
        }
    }
    return std::nullopt;
}

}  // namespace terminfo
