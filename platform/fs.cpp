// The portable half of the file layer.
#include "platform/fs.hpp"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/tree_removal.hpp"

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
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        Status made = platform::create_directory(*at);
        // One made meanwhile by another process does as well.
        if (!made && !(made.error().code == std::errc::file_exists && platform::is_directory(*at))) return made;
    }
    if (!platform::is_directory(path)) {
        return Error::from_code(std::make_error_code(std::errc::not_a_directory)).with_path(path);
    }
    return {};
}

std::error_code remove_tree_quietly(const fs::path& path) noexcept {
    void* space = std::malloc(detail::kTreeRemovalSpace);
    if (space == nullptr) return std::make_error_code(std::errc::not_enough_memory);
    const std::error_code result = detail::remove_tree_within(path, space);
    std::free(space);
    return result;
}

Status remove_tree(const fs::path& path) {
    if (std::error_code error = remove_tree_quietly(path)) return Error::from_code(error).with_path(path);
    return {};
}

}  // namespace platform
