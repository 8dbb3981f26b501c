// The record behind platform/leftovers.hpp, shared by both operating
// systems' halves of the layer.
//
// One gate orders everything: starting a child, making or releasing a
// directory and reaping a child hold it shared; ending the leftovers takes
// it exclusively and keeps it until the process ends. So a child or a
// directory is either made before the end, and then ended by it, or never.
#pragma once

#include <atomic>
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

    // Room for removing the directories at the end (platform/tree_removal.hpp),
    // set aside when the record is made: the end may come for want of memory.
    // Null when even that could not be had.
    void* end_space() const { return end_space_; }

private:
    void* end_space_ = nullptr;
    std::shared_mutex gate_;
    std::atomic<bool> ending_{false};
    std::atomic<std::thread::id> ender_{};
    std::mutex items_lock_;
    std::uint64_t next_token_ = 1;
    Directories directories_;
    Children children_;
};

// Each operating system's half: ends every recorded child at once, then
// lets them go (closing what the record held of them).
void end_recorded_children(const LeftoverRecord::Children& children);

}  // namespace platform::detail
