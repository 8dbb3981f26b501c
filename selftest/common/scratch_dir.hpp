// A directory of a test's own: a fresh name in the system's temporary
// directory for every run, so that two runs on one machine never meet, and
// removed with everything in it when dropped, or at the latest when the test
// process ends (platform/leftovers.hpp), however it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/path_text.hpp"
#include "platform/random.hpp"

namespace selftest {

class ScratchDir {
public:
    // Named "<prefix>-<16 hex digits>"; the prefix is UTF-8 text.
    explicit ScratchDir(std::string_view prefix = "selftest") {
        platform::Result<std::filesystem::path> base = platform::temp_directory();
        platform::Result<std::uint64_t> random = platform::os_random_u64();
        if (!base || !random) {
            ADD_FAILURE() << "no temporary directory or random number for a scratch directory";
            return;
        }
        std::filesystem::path dir = std::move(base).value();
        if (!platform::is_absolute_path(dir)) dir = std::filesystem::absolute(dir);
        path_ = dir / platform::path_from_utf8(std::string(prefix) + "-" + hex(*random));
        platform::Result<std::uint64_t> made = platform::create_owned_directory(path_);
        if (!made) {
            ADD_FAILURE() << made.error().describe();
            return;
        }
        token_ = *made;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        if (token_ != 0) platform::release_owned_directory(token_);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    static std::string hex(std::uint64_t value) {
        constexpr char kDigits[] = "0123456789abcdef";
        std::string text(16, '0');
        for (char& digit : text) {
            digit = kDigits[value >> 60];
            value <<= 4;
        }
        return text;
    }

    std::filesystem::path path_;
    std::uint64_t token_ = 0;
};

}  // namespace selftest
