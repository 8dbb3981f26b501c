// The portable half of the file layer, on std::filesystem.
#include "platform/fs.hpp"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

Result<fs::path> current_directory() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    if (ec) return Error::from_code(ec);
    return dir;
}

Status create_directories(const fs::path& path) {
    // The missing directories, made outermost first as create_directory
    // makes them; those that exist are left as they are.
    std::vector<fs::path> missing;
    for (fs::path at = path; !at.empty() && !platform::exists(at); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    std::error_code ec;
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        Status made = platform::create_directory(*at);
        // One made meanwhile by another process does as well.
        if (!made && !(made.error().code == std::errc::file_exists && fs::is_directory(*at, ec))) return made;
    }
    if (!fs::is_directory(path, ec)) {
        return Error::from_code(std::make_error_code(std::errc::not_a_directory)).with_path(path);
    }
    return {};
}

Status remove_tree(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return Error::from_code(ec).with_path(path);
    return {};
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool is_regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace platform
