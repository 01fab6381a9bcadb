/*
 * Exercises platform::removeRegularFileBelow, which is expected to delete a regular file named
 * relative to a base folder and to refuse links, folders and names leading elsewhere. The fixture
 * builds the base folder and a sibling beside it, and the tests compare the returned bool with
 * what is left on disk.
 */
#include "platform/RegularFileBelow.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class RemoveRegularFileBelow : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(base + "/image/sub");
        fs::create_directories(outside);
        testsupport::writeWholeFile(base + "/image/sub/a.tif", "a");
        testsupport::writeWholeFile(outside + "/victim.tif", "v");
    }
    // Members are initialised in declaration order, so dir has to stand above the two paths made
    // from it.
    testsupport::TempDir dir;
    const std::string base = dir.path() + "/history";
    const std::string outside = dir.path() + "/elsewhere";
};

TEST_F(RemoveRegularFileBelow, DeletesARegularFile) {
    EXPECT_TRUE(platform::removeRegularFileBelow(base, "image/sub/a.tif"));
    EXPECT_FALSE(fs::exists(base + "/image/sub/a.tif"));
    EXPECT_FALSE(platform::removeRegularFileBelow(base, "image/sub/a.tif"));
}

TEST_F(RemoveRegularFileBelow, LeavesLinksAndWhatTheyNameAlone) {
    fs::create_symlink(outside + "/victim.tif", base + "/image/link.tif");
    fs::create_directory_symlink(outside, base + "/image/linked");
    EXPECT_FALSE(platform::removeRegularFileBelow(base, "image/link.tif"));
    // The last part is a regular file, but the way there runs through a linked folder, so a look
    // at the last part alone would not do.
    EXPECT_FALSE(platform::removeRegularFileBelow(base, "image/linked/victim.tif"));
    EXPECT_TRUE(fs::is_symlink(base + "/image/link.tif"));
    EXPECT_TRUE(fs::exists(outside + "/victim.tif"));
}

TEST_F(RemoveRegularFileBelow, RefusesClimbingRootedAndFolderNames) {
    // This name leads to a file that exists, so the refusal cannot come from a missing one.
    EXPECT_FALSE(platform::removeRegularFileBelow(base, "../elsewhere/victim.tif"));
    EXPECT_FALSE(platform::removeRegularFileBelow(base, outside + "/victim.tif"));
    EXPECT_FALSE(platform::removeRegularFileBelow(base, "image/sub"));
    EXPECT_FALSE(platform::removeRegularFileBelow(base, ""));
    EXPECT_TRUE(fs::exists(outside + "/victim.tif"));
    EXPECT_TRUE(fs::is_directory(base + "/image/sub"));
}

} // namespace
