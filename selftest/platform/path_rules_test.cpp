// Paths as text and the rules of Windows paths: the rules as tables on
// every platform, the conversions on the platform's own paths.
#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "platform/windows_path_text.hpp"

namespace {

TEST(WindowsPathRules, WhichPathsAreAbsolute) {
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\b\\nimbrel.exe", true},
        {"c:/b/nimbrel.exe", true},
        {"\\\\?\\Z:\\b\\nimbrel.exe", true},       // extended length
        {"\\\\?\\UNC\\host\\share\\n.exe", true},
        {"\\\\.\\Z:\\b\\nimbrel.exe", true},       // device
        {"\\??\\C:\\b\\nimbrel.exe", true},         // the system's own namespace
        {"\\\\host\\share\\nimbrel.exe", true},
        {"//host/share/nimbrel.exe", true},
        {"\\b\\nimbrel.exe", false},               // the current drive's root
        {"C:nimbrel.exe", false},                  // drive C:'s current directory
        {"b\\nimbrel.exe", false},
        {"nimbrel.exe", false},
        {"", false},
        {"?:\\x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::is_absolute_windows_path(c.path), c.absolute) << c.path;
}

TEST(WindowsPathRules, WhichProgramsRunThroughCmd) {
    struct Case {
        const char* path;
        bool batch;
    };
    const Case cases[] = {
        {"C:\\t\\nimbrel.cmd", true},
        {"C:\\t\\nimbrel.bat", true},
        {"C:\\t\\NIMBREL.CMD", true},
        {"nimbrel.Bat", true},
        {"C:\\t\\nimbrel.cmd.", true},             // Windows drops trailing dots and blanks
        {"C:\\t\\nimbrel.bat . .", true},
        {"C:\\t\\nimbrel.exe", false},
        {"C:\\t\\nimbrel.batch", false},
        {"C:\\t.cmd\\nimbrel.exe", false},
        {"C:\\t\\cmd", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::is_batch_file_name(c.path), c.batch) << c.path;
}

TEST(PathText, EveryPathGoesToTextAndBackUnchanged) {
    // A user profile outside ASCII, and, where paths are UTF-16, one with a
    // lone surrogate (WTF-8 text); where paths are bytes, bytes that are no UTF-8.
    const std::string odd = platform::kWindows ? "C:\\tmp\\sur\xED\xA0\x80x" : "/tmp/not\xFFutf8";
    for (const std::string& text : {std::string(platform::kWindows ? "C:\\Users\\J\xC3\xBCrgen" : "/home/J\xC3\xBCrgen"), odd}) {
        const std::filesystem::path path = platform::path_from_utf8(text);
        EXPECT_EQ(platform::utf8_of(path), text);
        EXPECT_EQ(platform::utf8_of(path.parent_path() / path.filename()), text);
    }
    if (platform::kWindows) {
        EXPECT_EQ(platform::path_from_utf8(odd).native().back(), L'x');
        EXPECT_EQ(static_cast<std::uint32_t>(*(platform::path_from_utf8(odd).native().rbegin() + 1)), 0xD800u);
        EXPECT_EQ(platform::utf8_of(std::filesystem::path(L"J\u00FCrgen")), "J\xC3\xBCrgen");
    }
}

TEST(PathText, ExtendedLengthAndDevicePathsAreAbsolute) {
    const std::string here = platform::kWindows ? "Z:\\b\\nimbrel.exe" : "/b/nimbrel";
    EXPECT_TRUE(platform::is_absolute_path(platform::path_from_utf8(here)));
    if (platform::kWindows) {
        EXPECT_TRUE(platform::is_absolute_path(platform::path_from_utf8("\\\\?\\" + here)));
        EXPECT_TRUE(platform::is_absolute_path(platform::path_from_utf8("\\\\.\\" + here)));
    }
    EXPECT_FALSE(platform::is_absolute_path(platform::path_from_utf8("b/nimbrel")));
}

}  // namespace
