// What a case prints, in bulk and in small pieces, for bench/output_cost.sh:
// the memory and time of captured output, and of output without capture.
//
//   OUTPUT_MIB     MiB that `prints_mebibytes` prints, in lines of 64 bytes (default 50)
//   OUTPUT_PIECES  pieces that `prints_pieces` writes with <<, five bytes each (default 2,000,000)
//   OUTPUT_FAIL    set: both cases fail at their end, so that their output is reported
#include <testrun/testrun.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::size_t setting(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : fallback;
}

}  // namespace

TESTRUN_CASE(prints_mebibytes) {
    const std::string line(63, 'o');
    const std::size_t lines = setting("OUTPUT_MIB", 50) * 1024 * 1024 / 64;
    for (std::size_t i = 0; i < lines; ++i) std::cout << line << '\n';
    TESTRUN_CHECK(std::getenv("OUTPUT_FAIL") == nullptr);
}

TESTRUN_CASE(prints_pieces) {
    const std::size_t pieces = setting("OUTPUT_PIECES", 2'000'000);
    for (std::size_t i = 0; i < pieces; ++i) std::cout << "piece";
    std::cout << '\n';
    TESTRUN_CHECK(std::getenv("OUTPUT_FAIL") == nullptr);
}
