// The help of a program placed as the viewer is, with its help archive in the folder above.
#include "tests/TestSupport.h"
#include "tests/help/HelpFiles.h"

#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScopedRoot;
using testsupport::TempDir;

namespace {

// Runs a copy of the probe program under the viewer's name, in a folder laid out like an
// installation. Each request is a new process, so what one run leaves to the next is what lies on
// disk.
class HelpProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test's body from running, so the tests can rely on
        // the printer and the program being there.
        ASSERT_TRUE(platform::addPrinter("Fax", ""));
        platform::Printer printer;
        ASSERT_TRUE(printer.open("Fax"));
        ASSERT_TRUE(printer.setDataEx("\\", "Printer Driver", platform::utf16LeBytes(u"VR500 Fax")));
        // The copy arrives under the probe's own name and is then renamed within the same folder.
        const std::string program = testsupport::copyProgram("help_probe", install.path() + "/bin");
        fs::rename(program, viewer);
    }

    void makeArchive() {
        // The compiled files are needed only until their bytes are in the archive, so their folder
        // may go when this function returns.
        TempDir files;
        // The English entry is in upper case on purpose: the tests expect it to be found all the
        // same and written as "vr500help_english.chm".
        testsupport::writeZip(
            archive, {{"VR500HELP_ENGLISH.CHM",
                       testsupport::readWholeFile(testsupport::compileSampleHelpFile(files.path(), "english"))},
                      {"vr500help_japanese.chm",
                       testsupport::readWholeFile(testsupport::compileSampleHelpFile(files.path(), "japanese"))}});
    }

    // The language is chosen through LC_ALL, which takes precedence over the other locale
    // variables of the test run. Offscreen lets the program open its windows without a display.
    ProcessResult run(const std::vector<std::string> &args, const std::string &locale = "en_US.UTF-8") {
        std::vector<std::string> argv = {viewer};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProcess(argv, {"LC_ALL=" + locale, "QT_QPA_PLATFORM=offscreen"});
    }

    ScopedRoot root;
    TempDir install;
    // These three paths read install and root, so they have to stay declared after them.
    std::string viewer = install.path() + "/bin/vr500zkv";
    std::string archive = install.path() + "/vr500hlp.hlz";
    // The folder carries the effective user id, which the child process shares with the test.
    std::string own = root.path() + "/session-" + std::to_string(::geteuid()) + "/help/";
};

TEST_F(HelpProgramTest, TheFirstRequestUnpacksIntoTheUsersOwnFolderAndLaterOnesNeedNoArchive) {
    makeArchive();
    ProcessResult result = run({"path", "Fax"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, own + "vr500help_english.chm\n");
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    // Nothing is unpacked into the folder every user may write.
    EXPECT_FALSE(fs::exists(root.path() + "/ProgramData/VORAN_DRV/VR500 Fax/_common/dlz/help"));

    // With the archive gone, the next answer can come only from the file unpacked by the first
    // run.
    fs::remove(archive);
    result = run({"path", "Fax"});
    EXPECT_EQ(result.output, own + "vr500help_english.chm\n");
    result = run({"path", "Fax"}, "ja_JP.UTF-8");
    // A single line break means an empty path: the English file that is there does not stand in
    // for the Japanese one.
    EXPECT_EQ(result.output, "\n") << "the Japanese file was never unpacked";
}

TEST_F(HelpProgramTest, AnotherLanguageIsUnpackedBesideTheFileOfTheFirst) {
    makeArchive();
    ASSERT_EQ(run({"path", "Fax"}).output, own + "vr500help_english.chm\n");
    const ProcessResult result = run({"path", "Fax"}, "ja_JP.UTF-8");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, own + "vr500help_japanese.chm\n");
    EXPECT_TRUE(fs::is_regular_file(own + "vr500help_english.chm"));
    // With both files in the folder, the locale still decides which of them is given.
    EXPECT_EQ(run({"path", "Fax"}).output, own + "vr500help_english.chm\n");
}

TEST_F(HelpProgramTest, ShowsTheTopicInTheUsersLanguageAndReusesTheWindow) {
    makeArchive();
    ProcessResult result = run({"show", "Fax", "/qelmadoc/IDH_A.htm"}, "ja_JP.UTF-8");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("shown: 1\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("title: japanese topic A\ntext: japanese topic A\n"), std::string::npos)
        << result.output;

    // Both topics are requested in one process, since a window can be reused only while its
    // program runs.
    result = run({"show", "Fax", "/qelmadoc/IDH_A.htm", "/qelmadoc/IDH_B.htm"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("title: english topic A\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("title: english topic B\n"), std::string::npos) << result.output;
    // Were the first label missing, first + 1 would wrap to 0 and the second search would fail as
    // well, so the check of second covers both.
    const auto first = result.output.find("window: ");
    const auto second = result.output.find("window: ", first + 1);
    ASSERT_NE(second, std::string::npos);
    // Compares the two "window: " lines up to their line breaks; equal text means both requests
    // were answered by the same window.
    EXPECT_EQ(result.output.substr(first, result.output.find('\n', first) - first),
              result.output.substr(second, result.output.find('\n', second) - second));
}

TEST_F(HelpProgramTest, TheHelpWindowNeitherKeepsTheProgramRunningNorOutlivesIt) {
    makeArchive();
    const ProcessResult result = run({"show", "Fax", "/qelmadoc/IDH_A.htm", "--close-main"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("shown: 1\n"), std::string::npos) << result.output;
    // The two lines are looked for as one piece, so the second has to follow the first directly.
    EXPECT_NE(result.output.find("ended: 0\nhelp window after the end: none\n"), std::string::npos) << result.output;
}

TEST_F(HelpProgramTest, WithoutAnArchiveNothingIsShown) {
    // No archive was made, so there is nothing to unpack. The program still ends with 0: missing
    // help is reported in its output, not as a failure.
    const ProcessResult result = run({"show", "Fax", "/qelmadoc/IDH_A.htm"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("shown: 0\nwindow: none\n"), std::string::npos) << result.output;
}

} // namespace
