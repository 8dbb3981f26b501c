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

namespace {

// What we create holds private data (homes, stores): for the owner only,
// whatever the umask. Where permission bits mean little (Windows) this
// keeps the directory writable.
Status make_private(const fs::path& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return Error::from_code(ec).with_path(path);
    return {};
}

}  // namespace

Status create_directory(const fs::path& path) {
    std::error_code ec;
    bool created = fs::create_directory(path, ec);
    if (ec) return Error::from_code(ec).with_path(path);
    // create_directory reports an existing directory as "not created".
    if (!created) return Error::from_code(std::make_error_code(std::errc::file_exists)).with_path(path);
    return make_private(path);
}

Status create_directories(const fs::path& path) {
    // Only the directories made here become private; existing ones are not ours.
    std::vector<fs::path> missing;
    for (fs::path at = path; !at.empty() && !platform::exists(at); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Error::from_code(ec).with_path(path);
    for (const fs::path& made : missing) {
        if (Status made_private = make_private(made); !made_private) return made_private;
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
