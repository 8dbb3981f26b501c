/*
 * Creates uniquely named temporary directories on the leftover record and owns them through
 * TempDirHandle. make_temp_dir makes the system temporary directory absolute, seeds a
 * RandomNameSource from operating-system randomness and hands off to make_temp_dir_in, which tries
 * names until one is created. The handle holds the record's token and gives it back once, on
 * destruction or when it is move-assigned over.
 */
#include "tests/support/temp_dir.hpp"

#include <string>
#include <utility>

#include "platform/fs.hpp"
#include "platform/leftovers.hpp"
#include "platform/path_text.hpp"
#include "platform/random.hpp"

namespace fs = std::filesystem;

namespace intake {

TempDirHandle::TempDirHandle(TempDirHandle&& other) noexcept
    : path_(std::move(other.path_)), token_(std::exchange(other.token_, 0)), keep_(other.keep_) {}

TempDirHandle& TempDirHandle::operator=(TempDirHandle&& other) noexcept {
    // Without this guard a self-move would release its own directory and then take back a zero
    // token.
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        token_ = std::exchange(other.token_, 0);
        keep_ = other.keep_;
    }
    return *this;
}

TempDirHandle::~TempDirHandle() { release(); }

void TempDirHandle::release() {
    // Zeroing the token before the call makes a second release a no-op.
    if (token_ != 0) platform::release_owned_directory(std::exchange(token_, 0), keep_);
}

// pick_ yields 0..61, one index into the 62-character alphabet.
char RandomNameSource::next_char() { return kTempNameAlphabet[pick_(engine_)]; }

platform::Result<TempDirHandle> make_temp_dir_in(const fs::path& base, NameSource& names) {
    for (std::size_t attempt = 0; attempt < kTempDirAttempts; ++attempt) {
        std::string name = ".tmp";
        // Each attempt draws a fresh name, e.g. ".tmpa9Xk2Q".
        for (int i = 0; i < 6; ++i) name += names.next_char();
        fs::path candidate = base / name;
        platform::Result<std::uint64_t> created = platform::create_owned_directory(candidate);
        if (created) return TempDirHandle(candidate, *created);
        const std::error_code& code = created.error().code;
        // Either code means the name is taken, so another is drawn; any other error returns at
        // once with the candidate's path.
        if (code == std::errc::file_exists || code == std::errc::address_in_use) continue;
        return platform::Error(created.error()).with_path(candidate);
    }
    // Reached only after all 65536 attempts collided.
    return platform::Error{std::make_error_code(std::errc::file_exists), "too many temporary files exist", base};
}

platform::Result<TempDirHandle> make_temp_dir() {
    platform::Result<fs::path> base = platform::temp_directory();
    if (!base) return std::move(base).error();
    fs::path dir = std::move(base).value();
    // Joining a relative base to the current directory keeps the handle's path valid if the
    // current directory later changes.
    if (!platform::is_absolute_path(dir)) {
        platform::Result<fs::path> cwd = platform::current_directory();
        if (!cwd) return std::move(cwd).error();
        dir = *cwd / dir;
    }
    platform::Result<std::uint64_t> seed = platform::os_random_u64();
    if (!seed) return std::move(seed).error();
    RandomNameSource names(*seed);
    return make_temp_dir_in(dir, names);
}

}  // namespace intake
