// The portable half of the leftovers: the record, and ending it.
#include "platform/leftovers.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/fs.hpp"
#include "platform/leftover_record.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace detail {

namespace {

void end_leftovers_at_exit() { end_leftovers(); }

}  // namespace

LeftoverRecord& LeftoverRecord::get() {
    // Never destroyed: it is needed until the very end of the process.
    static LeftoverRecord& record = [] () -> LeftoverRecord& {
        auto* made = new LeftoverRecord;
        std::atexit(end_leftovers_at_exit);
        return *made;
    }();
    return record;
}

std::uint64_t LeftoverRecord::add_directory(fs::path path) {
    std::lock_guard lock(items_lock_);
    std::uint64_t token = next_token_++;
    directories_.emplace(token, std::move(path));
    return token;
}

fs::path LeftoverRecord::take_directory(std::uint64_t token) {
    std::lock_guard lock(items_lock_);
    auto found = directories_.find(token);
    if (found == directories_.end()) return {};
    fs::path path = std::move(found->second);
    directories_.erase(found);
    return path;
}

void LeftoverRecord::add_child(std::uint64_t id, std::intptr_t native) {
    std::lock_guard lock(items_lock_);
    children_.emplace_back(id, native);
}

std::optional<std::intptr_t> LeftoverRecord::take_child(std::uint64_t id) {
    std::lock_guard lock(items_lock_);
    auto found = std::find_if(children_.begin(), children_.end(), [id](const auto& child) { return child.first == id; });
    if (found == children_.end()) return std::nullopt;
    std::intptr_t native = found->second;
    children_.erase(found);
    return native;
}

bool LeftoverRecord::has_child(std::uint64_t id) {
    std::lock_guard lock(items_lock_);
    return std::any_of(children_.begin(), children_.end(), [id](const auto& child) { return child.first == id; });
}

bool LeftoverRecord::begin_end(std::vector<std::intptr_t>& children, std::vector<fs::path>& directories) {
    if (ending_.load(std::memory_order_acquire) && ender_.load() == std::this_thread::get_id()) return false;
    gate_.lock();  // kept until the process ends
    ender_.store(std::this_thread::get_id());
    ending_.store(true, std::memory_order_release);
    std::lock_guard lock(items_lock_);
    for (const auto& [id, native] : children_) children.push_back(native);
    children_.clear();
    for (auto& [token, path] : directories_) directories.push_back(std::move(path));
    directories_.clear();
    return true;
}

}  // namespace detail

using detail::LeftoverRecord;

Result<std::uint64_t> create_owned_directory(const fs::path& path) {
    LeftoverRecord& record = LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    if (record.ending()) {
        return Error{std::make_error_code(std::errc::operation_canceled), "the process is ending", path};
    }
    if (Status made = platform::create_directory(path); !made) return Error(made.error());
    return record.add_directory(path);
}

void release_owned_directory(std::uint64_t token, bool keep) {
    LeftoverRecord& record = LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    fs::path path = record.take_directory(token);
    if (path.empty() || keep) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void end_leftovers() {
    std::vector<std::intptr_t> children;
    std::vector<fs::path> directories;
    if (!LeftoverRecord::get().begin_end(children, directories)) return;
    // Children first: a child may still be writing into a directory.
    detail::end_recorded_children(children);
    for (const fs::path& directory : directories) {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
}

}  // namespace platform
