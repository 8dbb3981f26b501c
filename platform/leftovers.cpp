// The portable half of the leftovers: the record, and ending it.
#include "platform/leftovers.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <type_traits>

#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/leftover_record.hpp"
#include "platform/path_text.hpp"
#include "platform/removal_retry.hpp"
#include "platform/tree_removal.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace detail {

namespace {

void end_leftovers_at_exit() { end_leftovers(); }

// Text for one line: control characters (a line end in a path) as \xNN.
std::string on_one_line(std::string_view text) {
    std::string line;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            line += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return line;
}

// No memory for a whole line: it goes in pieces, with the path as the
// system keeps it where that is text already.
template <class Native>
void report_left_behind_in_pieces(const Native& path) noexcept {
    if constexpr (std::is_same_v<Native, std::string>) {
        (void)write_std(StdStream::Error, "warning: could not remove the temporary directory \"");
        (void)write_std(StdStream::Error, path);
        (void)write_std(StdStream::Error, "\"\n");
    } else {
        (void)write_std(StdStream::Error, "warning: could not remove a temporary directory\n");
    }
}

// Names on standard error a directory that the end of the process could not
// remove; standard output, which holds the report, is left as it is. A
// crashing process allocates nothing: its line goes in pieces.
void report_left_behind(const fs::path& directory, std::error_code error, bool crashing) noexcept {
    if (crashing) {
        report_left_behind_in_pieces(directory.native());
        return;
    }
    try {
        std::string why = Error::from_code(error).describe();
        // Some systems end their messages with a line end of their own.
        while (!why.empty() && (why.back() == ' ' || why.back() == '\n' || why.back() == '\r')) why.pop_back();
        const std::string line = "warning: could not remove the temporary directory \"" +
                                 on_one_line(utf8_of(directory)) + "\": " + on_one_line(why) + "\n";
        (void)write_std(StdStream::Error, line);
    } catch (...) {
        report_left_behind_in_pieces(directory.native());
    }
}

}  // namespace

LeftoverRecord& LeftoverRecord::get() {
    // Never destroyed: it is needed until the very end of the process.
    static LeftoverRecord& record = [] () -> LeftoverRecord& {
        auto* made = new LeftoverRecord;
        made->end_space_ = std::malloc(kTreeRemovalSpace);
        made->owner_ = current_process_id();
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

const fs::path* LeftoverRecord::find_directory(std::uint64_t token) {
    std::lock_guard lock(items_lock_);
    auto found = directories_.find(token);
    return found == directories_.end() ? nullptr : &found->second;
}

void LeftoverRecord::forget_directory(std::uint64_t token) {
    std::lock_guard lock(items_lock_);
    directories_.erase(token);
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

CreationPermit::CreationPermit() {
    LeftoverRecord& record = LeftoverRecord::get();
    if (record.ended_by_this_thread()) return;
    lock_ = std::shared_lock(record.gate());
    granted_ = !record.ending();
}

Error process_is_ending(const fs::path& path) {
    return Error{std::make_error_code(std::errc::operation_canceled), "the process is ending", path};
}

bool LeftoverRecord::owned_by_this_process() const noexcept { return owner_ == current_process_id(); }

void LeftoverRecord::take_items(Children& children, Directories& directories) noexcept {
    children.swap(children_);
    directories.swap(directories_);
}

bool LeftoverRecord::begin_end(Children& children, Directories& directories) noexcept {
    if (ending_.load(std::memory_order_acquire) && ender_.load() == std::this_thread::get_id()) return false;
    gate_.lock();  // kept until the process ends
    ender_.store(std::this_thread::get_id());
    ending_.store(true, std::memory_order_release);
    std::lock_guard lock(items_lock_);
    take_items(children, directories);
    return true;
}

bool LeftoverRecord::try_begin_end(Children& children, Directories& directories,
                                   std::chrono::steady_clock::time_point deadline) noexcept {
    if (ending_.load(std::memory_order_acquire) &&
        (ender_.load() == std::this_thread::get_id() || ended_.load(std::memory_order_acquire))) {
        return false;
    }
    // Tried again after short pauses: another thread may hold either lock
    // for a moment, the crashed thread for ever.
    const auto take = [deadline](auto& lock) {
        while (!lock.try_lock()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    if (!take(gate_)) return false;  // when taken, kept until the process ends
    ender_.store(std::this_thread::get_id());
    ending_.store(true, std::memory_order_release);
    if (!take(items_lock_)) return false;
    take_items(children, directories);
    items_lock_.unlock();
    return true;
}

}  // namespace detail

using detail::LeftoverRecord;

Result<std::uint64_t> create_owned_directory(const fs::path& path) {
    LeftoverRecord& record = LeftoverRecord::get();
    const detail::CreationPermit permit;
    if (!permit.granted()) return detail::process_is_ending(path);
    // On the record before it exists: recording may fail for want of
    // memory, which must not leave a directory that nothing removes.
    const std::uint64_t token = record.add_directory(path);
    if (Status made = detail::create_directory_under_gate(path); !made) {
        record.forget_directory(token);
        return Error(made.error());
    }
    return token;
}

void release_owned_directory(std::uint64_t token, bool keep) noexcept {
    LeftoverRecord& record = LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    const fs::path* path = record.find_directory(token);
    if (path == nullptr) return;
    // One that cannot go now (no descriptor or memory to spare, a file still
    // held) stays on the record, and the end of the process tries again.
    if (keep || !remove_tree_quietly(*path)) record.forget_directory(token);
}

namespace {

// Ends what was taken from the record.
void end_taken(const LeftoverRecord::Children& children, const LeftoverRecord::Directories& directories,
               bool crashing) noexcept {
    // Children first: a child may still be writing into a directory.
    detail::end_recorded_children(children);
    void* space = LeftoverRecord::get().end_space();
    // A child just told to end may still be adding to its directory.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (const auto& [token, directory] : directories) {
        if (space == nullptr && crashing) break;  // removal without its space would allocate
        const std::error_code error = remove_while_not_empty(
            [&] { return space != nullptr ? detail::remove_tree_within(directory, space) : remove_tree_quietly(directory); },
            deadline);
        if (error) detail::report_left_behind(directory, error, crashing);
    }
}

}  // namespace

void end_leftovers() {
    LeftoverRecord& record = LeftoverRecord::get();
    if (!record.owned_by_this_process()) return;
    // Taken over whole, without allocating: the end may come for want of memory.
    LeftoverRecord::Children children;
    LeftoverRecord::Directories directories;
    if (!record.begin_end(children, directories)) return;
    end_taken(children, directories, false);
    record.note_ended();
}

void end_leftovers_on_crash(std::chrono::steady_clock::time_point deadline) noexcept {
    LeftoverRecord& record = LeftoverRecord::get();
    if (!record.owned_by_this_process()) return;
    LeftoverRecord::Children children;
    LeftoverRecord::Directories directories;
    if (!record.try_begin_end(children, directories, deadline)) return;
    end_taken(children, directories, true);
    record.note_ended();
}

}  // namespace platform
