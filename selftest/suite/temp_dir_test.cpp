// The temporary-directory facility: names, clashes, exhaustion and removal.
#include <gtest/gtest.h>

#include <deque>

#include "platform/fs.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Hands out the characters of fixed names, in order, again and again.
class ScriptedNames final : public intake::NameSource {
public:
    explicit ScriptedNames(std::vector<std::string> names) : names_(std::move(names)) {}
    char next_char() override {
        const std::string& name = names_[(count_ / 6) % names_.size()];
        return name[count_++ % 6];
    }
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
        EXPECT_EQ(path.parent_path(), fs::temp_directory_path());
        std::string name = path.filename().string();
        ASSERT_EQ(name.size(), 10u);
        EXPECT_EQ(name.substr(0, 4), ".tmp");
        EXPECT_EQ(name.find_first_not_of(intake::kTempNameAlphabet, 4), std::string::npos);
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
    EXPECT_EQ(names.drawn(), intake::kTempDirAttempts * 6);
    EXPECT_EQ(made.error().describe(),
              "AlreadyExists: too many temporary files exist; path: \"" + base.path().string() + "\"");
}

TEST(TempDirTest, AnyOtherErrorEndsAtOnceNamingThePath) {
    ScriptedNames names({"CCCCCC"});
    platform::Result<intake::TempDirHandle> made = intake::make_temp_dir_in("/nonexistent/base", names);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(names.drawn(), 6u);
    EXPECT_EQ(made.error().describe(),
              "os error 2 (NotFound): No such file or directory; path: \"/nonexistent/base/.tmpCCCCCC\"");
}

}  // namespace
