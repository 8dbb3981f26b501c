// The temporary-directory facility: names, clashes, exhaustion and removal.
#include <gtest/gtest.h>

#include <deque>

#include "platform/fs.hpp"
#include "platform/os.hpp"
#include "platform/path_text.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Hands out the characters of fixed names, in order, again and again.
class ScriptedNames final : public intake::NameSource {
public:
    // count_ / 6 picks the name, wrapping round the list, and count_ % 6 picks the character
    // within it. With {"AAAAAA","BBBBBB"}, calls 0 to 5 give A, calls 6 to 11 give B, and call 12
    // starts on A again. Each name needs at least six characters.
    explicit ScriptedNames(std::vector<std::string> names) : names_(std::move(names)) {}
    char next_char() override {
        const std::string& name = names_[(count_ / 6) % names_.size()];
        return name[count_++ % 6];
    }
    // The count is of characters, so each attempted name adds six.
    std::size_t drawn() const { return count_; }

private:
    std::vector<std::string> names_;
    std::size_t count_ = 0;
};

TEST(TempDirTest, AFreshHomeIsCreatedAndRemovedWithItsContents) {
    fs::path path;
    {
        platform::Result<intake::TempDirHandle> home = intake::make_temp_dir();
        ASSERT_TRUE(home.ok()) << home.error().describe();
        path = home->path();
        EXPECT_TRUE(path.is_absolute());
        // The system's temporary directory, without the separator Windows ends it with.
        fs::path temp = fs::temp_directory_path();
        // A trailing separator leaves the path with no filename, and parent_path drops it.
        if (!temp.has_filename()) temp = temp.parent_path();
        EXPECT_EQ(path.parent_path(), temp);
        std::string name = path.filename().string();
        // The name is ".tmp" plus six characters from the alphabet, ten in all.
        ASSERT_EQ(name.size(), 10u);
        EXPECT_EQ(name.substr(0, 4), ".tmp");
        EXPECT_EQ(name.find_first_not_of(intake::kTempNameAlphabet, 4), std::string::npos);
        // Contents two levels deep check that removal at the end of the scope is recursive.
        ASSERT_TRUE(platform::create_directories(path / ".claude" / "deep").ok());
        ASSERT_TRUE(platform::write_file(path / ".claude" / "deep" / "f", "x").ok());
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempDirTest, TwoHomesMadeAtOnceDiffer) {
    platform::Result<intake::TempDirHandle> a = intake::make_temp_dir();
    platform::Result<intake::TempDirHandle> b = intake::make_temp_dir();
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a->path(), b->path());
}

TEST(TempDirTest, AnExistingNameLeadsToTheNextAttempt) {
    intake::TempDirHandle base = std::move(intake::make_temp_dir()).value();
    // The clash exists before the call, so the first scripted name fails and the second is taken.
    ASSERT_TRUE(platform::create_directory(base.path() / ".tmpAAAAAA").ok());
    ScriptedNames names({"AAAAAA", "BBBBBB"});
    platform::Result<intake::TempDirHandle> made = intake::make_temp_dir_in(base.path(), names);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->path(), base.path() / ".tmpBBBBBB");
}

TEST(TempDirTest, GivesUpAfterEveryAttemptClashes) {
    intake::TempDirHandle base = std::move(intake::make_temp_dir()).value();
    ASSERT_TRUE(platform::create_directory(base.path() / ".tmpZZZZZZ").ok());
    ScriptedNames names({"ZZZZZZ"});
    platform::Result<intake::TempDirHandle> made = intake::make_temp_dir_in(base.path(), names);
    ASSERT_FALSE(made.ok());
    // One name repeats and every attempt clashes, so exactly 65,536 attempts are made before
    // AlreadyExists is reported.
    EXPECT_EQ(names.drawn(), 65536u * 6) << "65,536 names of six characters each";
    EXPECT_EQ(made.error().describe(),
              "AlreadyExists: too many temporary files exist; path: \"" + platform::utf8_of(base.path()) + "\"");
}

TEST(TempDirTest, AnyOtherErrorEndsAtOnceNamingThePath) {
    ScriptedNames names({"CCCCCC"});
    const fs::path base = platform::path_from_utf8(platform::kWindows ? "C:\\nonexistent\\base" : "/nonexistent/base");
    platform::Result<intake::TempDirHandle> made = intake::make_temp_dir_in(base, names);
    ASSERT_FALSE(made.ok());
    // A missing base gives NotFound, which is not retried, so only one name is drawn.
    EXPECT_EQ(names.drawn(), 6u);
    // The system's own message stands between the kind and the path.
    const std::string described = made.error().describe();
    EXPECT_EQ(described.substr(0, described.find(')') + 1), "os error " + std::to_string(made.error().code.value()) + " (NotFound)");
    const std::string path_part = "; path: \"" + platform::utf8_of(base / ".tmpCCCCCC") + "\"";
    // min keeps substr in range when the description is shorter than the expected tail.
    EXPECT_EQ(described.substr(described.size() - std::min(described.size(), path_part.size())), path_part);
}

}  // namespace
