/*
 * Splits the bytes from a read callback into lines, reading 64 KiB at a time into one reused
 * buffer. A line that lies wholly inside one read is passed as a view into that buffer, and one
 * that crosses reads is gathered in pending. Once a line grows past longest, its bytes are dropped
 * up to the next line feed and the line is reported as nothing. A view passed to on_line is valid
 * only during that call.
 */
#include "nimbrel/store_lines.hpp"

#include <memory>
#include <string>

namespace nimbrel {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

platform::Status for_each_line(const ReadSome& read, std::size_t longest, const OnLine& on_line) {
    const std::unique_ptr<char[]> buffer(new char[kReadSize]);
    std::string pending;  // the start of a line that began in an earlier read
    bool too_long = false;
    std::size_t number = 1;
    // Every line ends through end_line, which resets pending and too_long and advances the line
    // number for the next one.
    auto end_line = [&](std::string_view last_piece) {
        if (too_long) {
            on_line(number, std::nullopt);
        } else if (pending.empty()) {
            on_line(number, last_piece);  // whole in this read: no copy
        } else {
            pending.append(last_piece);
            on_line(number, pending);
        }
        pending.clear();
        too_long = false;
        ++number;
    };
    for (;;) {
        platform::Result<std::size_t> got = read(buffer.get(), kReadSize);
        if (!got) return std::move(got).error();
        if (*got == 0) break;
        std::string_view rest(buffer.get(), *got);
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            std::string_view piece = rest.substr(0, end);
            // The test counts the bytes gathered in earlier reads too. With longest 10, a pending
            // part of 6 and a piece of 5 give 11, so the line is too long.
            if (!too_long && pending.size() + piece.size() > longest) too_long = true;
            end_line(piece);
        }
        // The rest of an overlong line is skipped until a later read finds its line feed.
        if (too_long) continue;
        if (pending.size() + rest.size() > longest) {
            too_long = true;
            pending.clear();
            // shrink_to_fit releases what was gathered, so an overlong line holds no memory while
            // it is skipped.
            pending.shrink_to_fit();
        } else {
            pending.append(rest);
        }
    }
    // A final piece with no line feed still counts as a line, while an empty final piece is no
    // line.
    if (too_long || !pending.empty()) end_line({});
    return {};
}

}  // namespace nimbrel
