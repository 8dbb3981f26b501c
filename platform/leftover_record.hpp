// The record behind platform/leftovers.hpp, shared by both operating
// systems' halves of the layer.
//
// One gate orders everything: starting a child, making or releasing a
// directory, creating any file or directory and reaping a child hold it
// shared; ending the leftovers takes it exclusively and keeps it until the
// process ends. So a child or a directory is either made before the end, and
// then ended by it, or never; and nothing new appears in a directory while
// the end removes it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/result.hpp"

namespace platform::detail {

class LeftoverRecord {
public:
    static LeftoverRecord& get();

    std::shared_mutex& gate() { return gate_; }
    // Read while holding the gate.
    bool ending() const { return ending_.load(std::memory_order_acquire); }
    // Whether the calling thread is the one ending the process (which holds
    // the gate and must not wait for it).
    bool ended_by_this_thread() const { return ending() && ender_.load() == std::this_thread::get_id(); }

    // Each of these is called with the gate held shared.
    std::uint64_t add_directory(std::filesystem::path path);
    // The path a token names, or null. Only forget_directory takes the entry
    // out while the gate is held shared, so the path stays valid until then
    // without being copied.
    const std::filesystem::path* find_directory(std::uint64_t token);
    void forget_directory(std::uint64_t token);
    // A child by its process id, with what ends it (its id on POSIX, a
    // handle of the record's own on Windows).
    void add_child(std::uint64_t id, std::intptr_t native);
    // What the record held of the child, when it was recorded (it is no longer).
    std::optional<std::intptr_t> take_child(std::uint64_t id);
    bool has_child(std::uint64_t id);

    // Directories by token; children by process id, with what ends them.
    using Directories = std::map<std::uint64_t, std::filesystem::path>;
    using Children = std::vector<std::pair<std::uint64_t, std::intptr_t>>;

    // Takes the gate for good and everything recorded, swapped into the
    // (empty) arguments, so that nothing is allocated; nothing on a second
    // call from the same thread. Another thread's call never returns.
    bool begin_end(Children& children, Directories& directories) noexcept;
    // The same for a crashing process: false, with nothing taken, when the
    // gate or the record cannot be had by the deadline (the crashed thread
    // may hold them), or at once when another thread has ended them already.
    bool try_begin_end(Children& children, Directories& directories,
                       std::chrono::steady_clock::time_point deadline) noexcept;
    // Noted once what begin_end took has been ended.
    void note_ended() noexcept { ended_.store(true, std::memory_order_release); }

    // Whether this process made the record: a child made by fork holds a
    // copy of its parent's, whose children and directories are not its own.
    bool owned_by_this_process() const noexcept;

    // Room for removing the directories at the end (platform/tree_removal.hpp),
    // set aside when the record is made: the end may come for want of memory.
    // Null when even that could not be had.
    void* end_space() const { return end_space_; }

private:
    void take_items(Children& children, Directories& directories) noexcept;

    void* end_space_ = nullptr;
    std::uint64_t owner_ = 0;
    std::shared_mutex gate_;
    std::atomic<bool> ending_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::thread::id> ender_{};
    std::mutex items_lock_;
    std::uint64_t next_token_ = 1;
    Directories directories_;
    Children children_;
};

// Held while an entry is created on disk. Not granted once the end has
// begun: the thread ending the process is refused at once, any other waits
// for the process to end.
class CreationPermit {
public:
    CreationPermit();
    bool granted() const { return granted_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    bool granted_ = false;
};

// Why a creation was refused.
Error process_is_ending(const std::filesystem::path& path);

// Each operating system's half: ends every recorded child at once, then
// lets them go (closing what the record held of them).
void end_recorded_children(const LeftoverRecord::Children& children);

// Each operating system's half: create_directory (platform/fs.hpp) for a
// caller that holds the gate already.
Status create_directory_under_gate(const std::filesystem::path& path);

}  // namespace platform::detail
