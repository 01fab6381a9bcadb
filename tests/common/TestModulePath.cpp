/*
 * Compares the module-name functions with the path the kernel gives for the running program, then
 * checks the sibling paths built from it. Expected texts are cut at the last slash, which stays
 * with the folder.
 */
#include "common/ModulePath.h"

#include "common/StringUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const platform::ModuleHandle program = platform::programModule();

std::u16string ownPath() {
    return fromUtf8(std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(ModulePath, NamesTheRunningProgram) {
    const std::u16string path = ownPath();
    const auto slash = path.rfind(u'/');
    EXPECT_EQ(getModuleFileName(program), path);
    EXPECT_EQ(getModuleFilePath(program), path.substr(0, slash + 1));
    EXPECT_EQ(getModuleName(program), path.substr(slash + 1));
    // As GetModuleFileNameW, no handle stands for the program.
    EXPECT_EQ(getModuleFileName(nullptr), path);
}

TEST(ModulePath, AnUnknownModuleGivesEmptyTexts) {
    // The address of a local variable lies in no loaded module, so it serves as an unknown handle
    // that is not null.
    const int other = 0;
    EXPECT_EQ(getModuleFileName(&other), u"");
    EXPECT_EQ(getModuleFilePath(&other), u"");
    EXPECT_EQ(getModuleName(&other), u"");
    EXPECT_EQ(getSiblingFilePath(&other, u"hlp", u"hlz", false), u"");
}

TEST(SiblingFilePath, ReplacesTheRolePartInTheFolderOrItsParent) {
    const std::u16string folder = getModuleFilePath(program);
    const std::u16string name = getModuleName(program);
    const std::u16string stem = name.substr(0, name.size() - programRoleLength);
    // Starting at size - 2 skips the folder's own final slash: for "/a/b/" the search starts at
    // index 3, finds the slash at 2 and leaves "/a/".
    const std::u16string parent = folder.substr(0, folder.rfind(u'/', folder.size() - 2) + 1);
    EXPECT_EQ(getSiblingFilePath(program, u"hlp", u"hlz", false), folder + stem + u"hlp.hlz");
    EXPECT_EQ(getSiblingFilePath(program, u"hlp", u"hlz", true), parent + stem + u"hlp.hlz");
}

TEST(SiblingFilePath, PartsOfOtherLengthsOrNoModuleGiveEmpty) {
    // One letter fewer and one more than the accepted three, and none; each is tried as the role
    // and as the extension.
    for (const std::u16string part : {u"", u"hl", u"hlpx"}) {
        EXPECT_EQ(getSiblingFilePath(program, part, u"hlz", false), u"");
        EXPECT_EQ(getSiblingFilePath(program, u"hlp", part, true), u"");
    }
    EXPECT_EQ(getSiblingFilePath(nullptr, u"hlp", u"hlz", false), u"");
}

} // namespace
