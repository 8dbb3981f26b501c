#include "platform/windows/long_path.hpp"

#include <algorithm>
#include <cwchar>

#include "platform/windows/win32.hpp"

namespace platform::windows {

namespace {

bool starts_with(const wchar_t* text, const wchar_t* prefix) noexcept {
    return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

bool is_extended_or_device(const wchar_t* path) noexcept {
    return starts_with(path, L"\\\\?\\") || starts_with(path, L"\\\\.\\") || starts_with(path, L"\\??\\");
}

constexpr wchar_t kLocalPrefix[] = L"\\\\?\\";
constexpr wchar_t kSharePrefix[] = L"\\\\?\\UNC\\";
constexpr std::size_t kLocalPrefixLength = 4;
constexpr std::size_t kSharePrefixLength = 8;
// A share's full path starts with \\, which the share prefix replaces.
constexpr std::size_t kFullAt = kSharePrefixLength - 2;

}  // namespace

std::size_t extended_path_into(const wchar_t* path, wchar_t* out, std::size_t capacity) noexcept {
    if (is_extended_or_device(path)) {
        const std::size_t length = std::wcslen(path);
        if (length < capacity) std::wmemcpy(out, path, length + 1);
        return length;
    }
    if (capacity <= kFullAt + 1) return capacity;
    // The full path goes where a share's would keep it; a drive's moves two
    // code units back.
    wchar_t* full = out + kFullAt;
    const DWORD room = static_cast<DWORD>(std::min<std::size_t>(capacity - kFullAt, MAXDWORD));
    const DWORD length = ::GetFullPathNameW(path, room, full, nullptr);
    if (length == 0) return 0;
    if (length >= room) return length + kFullAt;
    if (is_extended_or_device(full)) {
        std::wmemmove(out, full, length + 1);
        return length;
    }
    if (full[0] == L'\\' && full[1] == L'\\') {
        std::wmemcpy(out, kSharePrefix, kSharePrefixLength);
        return length - 2 + kSharePrefixLength;
    }
    std::wmemmove(out + kLocalPrefixLength, full, length + 1);
    std::wmemcpy(out, kLocalPrefix, kLocalPrefixLength);
    return length + kLocalPrefixLength;
}

std::wstring extended_path(const std::filesystem::path& path) {
    // Room for the path and a current directory of ordinary length; a
    // longer one takes a second try with the length the first one asked for.
    std::wstring out(path.native().size() + MAX_PATH + kSharePrefixLength, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::size_t length = extended_path_into(path.c_str(), out.data(), out.size());
        if (length == 0) break;
        if (length < out.size()) {
            out.resize(length);
            return out;
        }
        out.resize(length + 1);
    }
    return path.native();
}

}  // namespace platform::windows
