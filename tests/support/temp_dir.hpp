// Temporary directories that remove themselves: each case's isolated home.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>

#include "platform/result.hpp"

namespace intake {

// Owns a directory and removes it, with everything in it, when released.
// The directory is private to the user and on the process's record of
// leftovers: whatever way the process ends, it is removed. Releasing never
// fails the owner: a directory that cannot be removed then stays on the
// record, and the end of the process tries again and names on standard
// error any that still stay (platform/leftovers.hpp).
class TempDirHandle {
public:
    // Takes over the directory a token of the leftover record names.
    TempDirHandle(std::filesystem::path path, std::uint64_t token) : path_(std::move(path)), token_(token) {}
    TempDirHandle(TempDirHandle&& other) noexcept;
    TempDirHandle& operator=(TempDirHandle&& other) noexcept;
    TempDirHandle(const TempDirHandle&) = delete;
    TempDirHandle& operator=(const TempDirHandle&) = delete;
    ~TempDirHandle();

    const std::filesystem::path& path() const { return path_; }
    // Leaves the directory in place when the handle is released.
    void keep() { keep_ = true; }

private:
    void release();
    std::filesystem::path path_;
    std::uint64_t token_ = 0;
    bool keep_ = false;
};

// Where the characters of temporary names come from; injectable for tests.
class NameSource {
public:
    virtual ~NameSource() = default;
    // One of the 62 letters and digits.
    virtual char next_char() = 0;
};

// Letters and digits drawn uniformly by a generator seeded from the
// operating system's random-number service.
class RandomNameSource final : public NameSource {
public:
    explicit RandomNameSource(std::uint64_t seed) : engine_(seed) {}
    char next_char() override;

private:
    std::mt19937_64 engine_;
    std::uniform_int_distribution<std::size_t> pick_{0, 61};
};

inline constexpr std::size_t kTempDirAttempts = 65536;
inline constexpr std::string_view kTempNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A new directory ".tmp" + 6 random characters in the system's temporary
// directory.
platform::Result<TempDirHandle> make_temp_dir();

// The same in a given base directory with a given source of names.
platform::Result<TempDirHandle> make_temp_dir_in(const std::filesystem::path& base, NameSource& names);

}  // namespace intake
