#include "platform/posix/fd_io.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::posix {

namespace {

constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 64 * 1024 * 1024;
constexpr std::size_t kHugePagesFrom = 4 * 1024 * 1024;

// Fresh memory costs one page fault per 4 KiB page when first touched, which
// is most of the cost of collecting hundreds of MiB (on virtual machines
// especially); large buffers ask for transparent huge pages instead.
void advise_huge_pages(char* data, std::size_t size) {
    if (size < kHugePagesFrom) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Bytes read so far, in blocks of doubling size that are neither zero-filled
// nor moved as they grow; the blocks live on the heap, since reader threads
// may run on small stacks.
struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t filled = 0;
};

Block new_block(std::size_t size) {
    Block block{std::unique_ptr<char[]>(new char[size]), size, 0};
    advise_huge_pages(block.data.get(), size);
    return block;
}

// Appends the blocks to out with one copy each, freeing them as it goes.
void append_blocks(std::vector<Block>& blocks, std::string& out) {
    std::size_t total = out.size();
    for (const Block& block : blocks) total += block.filled;
    if (total > out.capacity()) {
        std::string whole;
        whole.reserve(total);
        advise_huge_pages(whole.data(), whole.capacity());
        whole.append(out);
        out.swap(whole);
    }
    for (Block& block : blocks) {
        out.append(block.data.get(), block.filled);
        block.data.reset();
    }
}

}  // namespace

Status write_all_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Status read_to_end_fd(int fd, std::string& out) {
    std::vector<Block> blocks;
    std::size_t next_size = kFirstBlock;
    for (;;) {
        if (blocks.empty() || blocks.back().filled == blocks.back().size) {
            blocks.push_back(new_block(next_size));
            next_size = std::min(next_size * 2, kLargestBlock);
        }
        Block& block = blocks.back();
        ssize_t n = ::read(fd, block.data.get() + block.filled, block.size - block.filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            // What arrived before the error is kept.
            int error = errno;
            append_blocks(blocks, out);
            return Error::from_errno(error);
        }
        if (n == 0) {
            append_blocks(blocks, out);
            return {};
        }
        block.filled += static_cast<std::size_t>(n);
    }
}

}  // namespace platform::posix
