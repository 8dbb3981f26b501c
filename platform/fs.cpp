// The portable half of the file layer, on std::filesystem.
#include "platform/fs.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace platform {

Result<fs::path> current_directory() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    if (ec) return Error::from_code(ec);
    return dir;
}

Status create_directory(const fs::path& path) {
    std::error_code ec;
    bool created = fs::create_directory(path, ec);
    if (ec) return Error::from_code(ec).with_path(path);
    // create_directory reports an existing directory as "not created".
    if (!created) return Error::from_code(std::make_error_code(std::errc::file_exists)).with_path(path);
    return {};
}

Status create_directories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Error::from_code(ec).with_path(path);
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
