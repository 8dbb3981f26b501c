// Collecting a stream whose length is unknown until its end.
//
// Bytes land in blocks of doubling size that are neither zero-filled nor
// moved as they grow, and reach the caller's string with one copy at the end.
// Growing one string instead would zero-fill and copy everything again at
// every doubling. The blocks live on the heap: reader threads may run on
// small stacks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ReadBlocks {
public:
    // Where the next read goes: never empty.
    char* room();
    std::size_t room_size() const;
    // Records that the last read filled n bytes of the room.
    void took(std::size_t n);
    // Appends everything collected to out, freeing the blocks as it goes.
    void move_into(std::string& out);

private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t filled = 0;
    };
    std::vector<Block> blocks_;
    std::size_t next_size_ = 64 * 1024;
};

// Asks the system to back a large buffer with huge pages where it can:
// first touches of fresh memory cost a page fault per small page, which is
// most of the cost of collecting hundreds of MiB. Does nothing elsewhere.
void advise_huge_pages(char* data, std::size_t size);

}  // namespace platform
