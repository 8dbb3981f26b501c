// The store read line by line, whatever sizes the reads come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "nimbrel/store_lines.hpp"

namespace {

// Hands out `input` in reads of at most `chunk` bytes each, and then the
// error when one is given.
nimbrel::ReadSome reads_of(const std::string& input, std::size_t chunk, bool fails_at_end = false) {
    // The read position sits behind a shared_ptr, so every copy of the returned function moves
    // through the same input instead of starting over.
    auto at = std::make_shared<std::size_t>(0);
    // `input` is captured by reference, so the caller's string must outlive the returned reader.
    return [&input, chunk, fails_at_end, at](char* into, std::size_t size) -> platform::Result<std::size_t> {
        // The smallest of the chunk, the room offered and what is left. For example, 10 bytes
        // left, a chunk of 3 and room for 4096 give 3. Zero happens only at the end of the input.
        const std::size_t n = std::min({chunk, size, input.size() - *at});
        // The error comes only once every byte has been handed out, so the lines before it are
        // still seen.
        if (n == 0 && fails_at_end) return platform::Error::from_errno(5);
        std::memcpy(into, input.data() + *at, n);
        *at += n;
        return n;
    };
}

// Each line as "<number>:<bytes>", or "<number>: too long".
std::vector<std::string> lines_of(const nimbrel::ReadSome& read, std::size_t longest, bool* read_ok = nullptr) {
    std::vector<std::string> seen;
    // Each line arrives with its 1-based number and either its bytes or nullopt when it is longer
    // than `longest`.
    platform::Status status = nimbrel::for_each_line(read, longest, [&](std::size_t number, std::optional<std::string_view> line) {
        seen.push_back(std::to_string(number) + (line ? ":" + std::string(*line) : std::string(": too long")));
    });
    if (read_ok) *read_ok = status.ok();
    return seen;
}

TEST(StoreLinesTest, EveryWayOfCuttingTheReadsGivesTheSameLines) {
    struct Row {
        std::string input;
        std::vector<std::string> lines;  // with the longest line allowed 5 bytes
    };
    // With 5 bytes allowed, "12345" passes but "123456" is too long and still takes its number. A
    // trailing line feed adds no empty line, a last line without one still counts, and "\r" stays
    // in the line.
    for (const Row& row : std::vector<Row>{
             {"", {}},
             {"\n", {"1:"}},
             {"abc", {"1:abc"}},
             {"abc\n\nde\n", {"1:abc", "2:", "3:de"}},
             {"12345\n123456\nok", {"1:12345", "2: too long", "3:ok"}},
             {"123456", {"1: too long"}},
             {"12345", {"1:12345"}},
             {std::string(200000, 'x') + "\nlast\n", {"1: too long", "2:last"}},
             {"a\r\n" + std::string(6, '\n'), {"1:a\r", "2:", "3:", "4:", "5:", "6:", "7:"}},
         }) {
        // Reads of 1 to 6 bytes cut around the 5-byte limit and the line ends. 64 KiB reads most
        // rows whole, but the 200000-byte row still takes several reads.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{6},
                                  std::size_t{64 * 1024}}) {
            EXPECT_EQ(lines_of(reads_of(row.input, chunk), 5), row.lines)
                << "input of " << row.input.size() << " bytes in reads of " << chunk;
        }
    }
}

TEST(StoreLinesTest, AReadErrorEndsTheLinesWithThatError) {
    const std::string input = "whole\npart";
    bool read_ok = true;
    EXPECT_EQ(lines_of(reads_of(input, 3, true), 100, &read_ok), (std::vector<std::string>{"1:whole"}));
    EXPECT_FALSE(read_ok);
}

}  // namespace
