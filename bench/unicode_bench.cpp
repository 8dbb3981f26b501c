// Throughput of the text code every report and every system call goes
// through: the UTF-8 check, lossy decoding of captured output, and WTF-8
// to UTF-16 and back (each path, environment entry and console write on
// Windows). Figures are MB/s (10^6 bytes of UTF-8 text), best of several
// rounds, over 16 MiB of mostly ASCII text with some of every sequence
// length; the lossy figure also has an invalid byte in every 1000.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "unicode/utf8.hpp"
#include "unicode/wtf8.hpp"

namespace {

std::string mixed_text(std::size_t size, bool with_invalid) {
    constexpr std::string_view kPieces[] = {
        "stderr: NEW-ALARM-SCHEDULED at C:\\Users\\dev\\AppData\\Local\\Temp\\.tmpAb12Cd\n",
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\n",
    };
    std::string text;
    text.reserve(size + 128);
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += kPieces[i % 3 == 2 ? 1 : 0];
        if (with_invalid && i % 12 == 11) text += '\xFF';
    }
    return text;
}

double best_mb_per_s(std::size_t bytes, int rounds, const std::function<std::size_t()>& work) {
    double best = 0;
    std::size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        sink += work();
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(bytes) / 1e6 / elapsed.count());
    }
    if (sink == 1) std::puts("");  // keeps the work from being optimised away
    return best;
}

}  // namespace

int main() {
    constexpr std::size_t kSize = 16 << 20;
    constexpr int kRounds = 9;
    const std::string valid = mixed_text(kSize, false);
    const std::string invalid = mixed_text(kSize, true);
    const std::u16string utf16 = unicode::utf16_from_wtf8<char16_t>(valid);

    std::printf("is_valid_utf8     %8.0f MB/s\n",
                best_mb_per_s(valid.size(), kRounds, [&] { return std::size_t(unicode::is_valid_utf8(valid)); }));
    std::printf("decode_lossy      %8.0f MB/s\n",
                best_mb_per_s(invalid.size(), kRounds, [&] { return unicode::decode_lossy(invalid).size(); }));
    std::printf("utf16_from_wtf8   %8.0f MB/s\n", best_mb_per_s(valid.size(), kRounds, [&] {
                    return unicode::utf16_from_wtf8<char16_t>(valid).size();
                }));
    std::printf("wtf8_from_utf16   %8.0f MB/s\n",
                best_mb_per_s(valid.size(), kRounds, [&] { return unicode::wtf8_from_utf16(utf16).size(); }));
    return 0;
}
