/*
 * Collects reads into heap blocks whose size starts at 64 KiB and doubles up to 64 MiB. room opens
 * a new block only when the last one is full, took advances its fill count, and move_into grows
 * the target once, then appends and frees each block.
 */
#include "platform/read_blocks.hpp"

#include <algorithm>

namespace platform {

namespace {

constexpr std::size_t kLargestBlock = 64 * 1024 * 1024;

}  // namespace

char* ReadBlocks::room() {
    if (blocks_.empty() || blocks_.back().filled == blocks_.back().size) {
        blocks_.push_back(Block{std::unique_ptr<char[]>(new char[next_size_]), next_size_, 0});
        advise_huge_pages(blocks_.back().data.get(), next_size_);
        // Sizes run 64 KiB, 128 KiB, and so on up to 64 MiB; every later block stays 64 MiB.
        next_size_ = std::min(next_size_ * 2, kLargestBlock);
    }
    return blocks_.back().data.get() + blocks_.back().filled;
}

std::size_t ReadBlocks::room_size() const {
    return blocks_.empty() ? 0 : blocks_.back().size - blocks_.back().filled;
}

void ReadBlocks::took(std::size_t n) { blocks_.back().filled += n; }

void ReadBlocks::move_into(std::string& out) {
    std::size_t total = out.size();
    for (const Block& block : blocks_) total += block.filled;
    if (total > out.capacity()) {
        std::string whole;
        whole.reserve(total);
        advise_huge_pages(whole.data(), whole.capacity());
        whole.append(out);
        out.swap(whole);
    }
    for (Block& block : blocks_) {
        out.append(block.data.get(), block.filled);
        block.data.reset();
    }
    blocks_.clear();
}

}  // namespace platform
