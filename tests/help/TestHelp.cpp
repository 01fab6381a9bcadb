/*
 * Exercises Help in two ways: unpacking a help file from an archive and finding the help file of a
 * printer. The extraction tests write a ZIP archive through archiveOf, unpack it into target and
 * check both the returned path and the files found there, so an entry that is passed over must
 * leave nothing behind. The lookup tests register a printer, ask Help for its folder and place
 * files there with chosen names, owners, modes or links. Both folders the files go into lie in
 * temporary places held by the fixture. An empty path is the answer expected whenever no file
 * qualifies.
 */
#include "viewer/Help.h"

#include "common/StringUtility.h"
#include "platform/HelpFileSize.h"
#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "tests/TestSupport.h"
#include "tests/help/HelpFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ScopedRoot;
using testsupport::TempDir;
using testsupport::ZipEntry;

namespace {

// A printer of the given driver; a v4 printer has a queue folder name.
void makePrinter(const std::string &name, const std::u16string &driver, bool v4) {
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void. A failure here ends the helper alone, and the calling test goes on with its next line.
    ASSERT_TRUE(platform::addPrinter(name, ""));
    platform::Printer printer;
    ASSERT_TRUE(printer.open(name));
    // The driver's name becomes a folder name of the help path: "VR500 Fax" leads to
    // ".../VORAN_DRV/VR500 Fax/". It is stored as UTF-16LE bytes.
    ASSERT_TRUE(printer.setDataEx("\\", "Printer Driver", platform::utf16LeBytes(driver)));
    if (v4) {
        // This value is all that sets the two kinds of printer apart in the layout test: without
        // it the help folder ends in "_common/dlz/help/", with it in "history/help/".
        ASSERT_TRUE(printer.setDataEx("\\", "PrintQueueV4DriverDirectory", platform::utf16LeBytes(u"Queue4")));
    }
}

class HelpTest : public ::testing::Test {
protected:
    std::string archiveOf(const std::vector<ZipEntry> &entries) {
        // The name is the same on every call, so a test that needs two archives side by side
        // writes the other itself, as the memory test does with plain.hlz.
        const std::string path = dir.path() + "/vr500hlp.hlz";
        testsupport::writeZip(path, entries);
        return path;
    }
    std::u16string extract(const std::vector<ZipEntry> &entries, const std::u16string &language = u"english") {
        // The folder is passed with its closing slash, and the tests expect the result as target +
        // "/" + the entry's name.
        return Help().extractFile(language, fromUtf8(archiveOf(entries)), fromUtf8(target + "/"));
    }
    // Files below folder, relative to it.
    static std::vector<std::string> filesBelow(const std::string &folder) {
        std::vector<std::string> files;
        // A folder that does not exist counts as one without files; the iterator would throw on
        // it.
        if (fs::exists(folder))
            for (const auto &entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files.push_back(fs::relative(entry.path(), folder).string());
        // Directory iteration has no fixed order, so the names are sorted to compare equal to a
        // literal list. Folders are left out of the list, so an empty one goes unnoticed.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Members are built in the order of their declaration: target reads dir.path(), so it has to
    // stay below dir.
    ScopedRoot root;
    TempDir dir;
    // Only the path is set here. Each extraction test creates the folder itself before it unpacks.
    std::string target = dir.path() + "/out/help";
};

// The entry that wins stands last in the archive, so archive order would give "b". "A_English.chm"
// also shows that case does not matter for the match and that the file is written under a
// lower-case name.
TEST_F(HelpTest, ExtractWritesTheFirstEntryOfTheLanguageInNameOrder) {
    fs::create_directories(target);
    const std::u16string path =
        extract({{"vr500help_japanese.chm", "ja"}, {"b_english.chm", "b"}, {"A_English.chm", "a"}});
    EXPECT_EQ(toUtf8(path), target + "/a_english.chm");
    EXPECT_EQ(testsupport::readWholeFile(target + "/a_english.chm"), "a");
    EXPECT_EQ(filesBelow(target), std::vector<std::string>{"a_english.chm"});
}

// The corrupt entry sorts first and is therefore tried first. The listing at the end shows that no
// part of its 3000 bytes stays in the folder once its CRC has proved wrong.
TEST_F(HelpTest, ACorruptEntryIsPassedOverForTheNext) {
    fs::create_directories(target);
    const std::u16string path =
        extract({{"a_english.chm", std::string(3000, 'a'), false, true}, {"b_english.chm", "b"}});
    EXPECT_EQ(toUtf8(path), target + "/b_english.chm");
    EXPECT_EQ(filesBelow(target), std::vector<std::string>{"b_english.chm"});
}

// An archive of well under a megabyte whose entries inflate far past the help file bound: they are passed over for
// the next entry of the language, nothing of them is written, and unpacking holds no more memory than without them.
TEST_F(HelpTest, EntriesPastTheBoundArePassedOverInBoundedMemory) {
    constexpr uint64_t bound = platform::HELP_FILE_MAX_BYTES;
    const auto extract = [](const std::string &archive, const std::string &folder, long &peakKb) {
        // Each extraction runs in a process of its own, because a peak measured in this one would
        // include what earlier tests had used.
        const auto result =
            testsupport::runProcess({testsupport::binaryPath("help_probe"), "extract", "english", archive, folder});
        const size_t peak = result.output.find("peak memory: ");
        // The number starts 13 characters after the match, the length of "peak memory: ", and atol
        // stops at the first character that is no digit. Output without that label gives -1.
        peakKb = peak == std::string::npos ? -1 : std::atol(result.output.c_str() + peak + 13);
        // The probe's first line is the path of the unpacked file; the memory figure is looked for
        // in the whole output.
        return result.output.substr(0, result.output.find('\n'));
    };
    fs::create_directories(target);
    const std::string plain = dir.path() + "/plain.hlz";
    testsupport::writeZip(plain, {{"c_english.chm", "good"}});
    long baselineKb = 0;
    // The baseline unpacks the same small file from an archive without the huge entries, so the
    // difference of the two peaks is what those entries cost.
    ASSERT_EQ(extract(plain, dir.path() + "/", baselineKb), dir.path() + "/c_english.chm");

    // The names sort a, b, c, so both huge entries come up before the good one. The first really
    // holds four times the bound. The second holds one byte more than the bound but states 4096,
    // so a check of the stated size alone would let it through; the bytes have to be counted while
    // they inflate.
    const std::string archive = archiveOf({{"a_english.chm", "", false, false, 4 * bound},       // compressed small
                                           {"b_english.chm", "", false, false, bound + 1, 4096}, // states too little
                                           {"c_english.chm", "good"}});
    EXPECT_LT(fs::file_size(archive), 1024u * 1024u);
    long peakKb = 0;
    EXPECT_EQ(extract(archive, target + "/", peakKb), target + "/c_english.chm");
    EXPECT_EQ(filesBelow(target), std::vector<std::string>{"c_english.chm"});
    EXPECT_EQ(testsupport::readWholeFile(target + "/c_english.chm"), "good");
    EXPECT_GT(baselineKb, 0);
    // The bound is in bytes and the peaks are in KB, hence the division by 1024. Holding the
    // inflated bytes of one entry up to the bound would already use up this allowance.
    EXPECT_LT(peakKb - baselineKb, static_cast<long>(bound / 1024)) << peakKb << " KB against " << baselineKb << " KB";
}

// Every name contains the language, so it is the place it points to that must rule it out: a
// parent folder, a folder left again by "..", an absolute path and a parent folder written with a
// backslash.
TEST_F(HelpTest, EntriesNamedOutsideTheFolderAreNeverWritten) {
    fs::create_directories(target);
    // With target at out/help, "../english.chm" and "sub/../../english.chm" would both land here.
    const std::string outside = dir.path() + "/out/english.chm";
    const std::u16string path = extract({{"../english.chm", "x"},
                                         {"sub/../../english.chm", "x"},
                                         {"/" + dir.path() + "/out/abs_english.chm", "x"},
                                         {"..\\english.chm", "x"}});
    EXPECT_EQ(path, u"");
    // The listing starts one folder above target, so it covers files written beside target as well
    // as below it. A file whose name really contains a backslash would show up too.
    EXPECT_EQ(filesBelow(dir.path() + "/out"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(HelpTest, AnEntryWithALongNameIsWrittenLikeAnyOther) {
    fs::create_directories(target);
    // The name is 150 + 1 + 150 + 1 + 21 = 323 characters long, while each part stays below the
    // 255 bytes Linux allows for one file name. The two folders do not exist yet, so unpacking has
    // to create them.
    const std::string name = std::string(150, 'd') + "/" + std::string(150, 'e') + "/vr500help_english.chm";
    const std::u16string path = extract({{name, "long"}});
    EXPECT_EQ(toUtf8(path), target + "/" + name);
    EXPECT_EQ(testsupport::readWholeFile(target + "/" + name), "long");
}

TEST_F(HelpTest, NoLanguageEntryOrNoArchiveGivesNoFile) {
    fs::create_directories(target);
    EXPECT_EQ(extract({{"vr500help_japanese.chm", "ja"}}), u"");
    EXPECT_EQ(Help().extractFile(u"english", fromUtf8(dir.path() + "/missing.hlz"), fromUtf8(target + "/")), u"");
    EXPECT_EQ(filesBelow(target), std::vector<std::string>{});
}

TEST_F(HelpTest, HelpFolderOfAPrinterFollowsItsDriverLayout) {
    makePrinter("Fax Old", u"VR500 Fax", false);
    makePrinter("Fax V4", u"VR500 Fax", true);
    const std::string driver = root.path() + "/ProgramData/VORAN_DRV/VR500 Fax/";
    EXPECT_EQ(toUtf8(Help().getHelpDir(u"Fax Old")), driver + "_common/dlz/help/");
    EXPECT_EQ(toUtf8(Help().getHelpDir(u"Fax V4")), driver + "history/help/");
    // An unknown printer has no folder, and an unknown printer, an empty language or an empty
    // printer name each give an empty path.
    EXPECT_EQ(Help().getHelpDir(u"No Such Printer"), u"");
    EXPECT_EQ(Help().getHelpFilePath(u"No Such Printer", u"english"), u"");
    EXPECT_EQ(Help().getHelpFilePath(u"Fax Old", u""), u"");
    EXPECT_EQ(Help().getHelpFilePath(u"", u"english"), u"");
}

TEST_F(HelpTest, OnlyTheFileNameIsMatchedAgainstTheLanguage) {
    // The driver's name puts the word "english" into the folder's path. A match against the whole
    // path would therefore take the Japanese file for the English one.
    makePrinter("Fax", u"english-drivers", false);
    const std::string shared = toUtf8(Help().getHelpDir(u"Fax"));
    ASSERT_NE(shared, "");
    // The comma expression creates the folder before the path is used, because looking up the
    // folder's name does not promise that it exists.
    testsupport::writeWholeFile((fs::create_directories(shared), shared + "vr500help_japanese.chm"), "ja");
    // In the folder the case has to agree, unlike in an archive: "English" does not answer a
    // request for "english".
    testsupport::writeWholeFile(shared + "vr500help_English.chm", "case differs");
    EXPECT_EQ(Help().getHelpFilePath(u"Fax", u"english"), u"");
    EXPECT_EQ(toUtf8(Help().getHelpFilePath(u"Fax", u"japanese")), shared + "vr500help_japanese.chm");
    testsupport::writeWholeFile(shared + "vr500help_english.chm", "en");
    EXPECT_EQ(toUtf8(Help().getHelpFilePath(u"Fax", u"english")), shared + "vr500help_english.chm");
}

TEST_F(HelpTest, ALinkInTheSharedFolderIsPassedOverForTheUsersOwnFile) {
    makePrinter("Fax", u"VR500 Fax", false);
    const std::string shared = toUtf8(Help().getHelpDir(u"Fax"));
    fs::create_directories(shared);
    testsupport::writeWholeFile(dir.path() + "/planted.chm", "planted");
    // The link's name is the right one and its target is a readable file, so being a link is what
    // rules it out.
    fs::create_symlink(dir.path() + "/planted.chm", shared + "vr500help_english.chm");
    EXPECT_EQ(Help().getHelpFilePath(u"Fax", u"english"), u"");

    const std::string own = toUtf8(Help::getUserHelpDir());
    ASSERT_EQ(own, root.path() + "/session-" + std::to_string(::geteuid()) + "/help/");
    struct stat st {};
    // The folder was not made by this test, so it is getUserHelpDir that creates it, open to its
    // owner alone.
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    testsupport::writeWholeFile(own + "vr500help_english.chm", "own");
    // The link is still in the shared folder at this point; the lookup goes past it to the user's
    // folder.
    EXPECT_EQ(toUtf8(Help().getHelpFilePath(u"Fax", u"english")), own + "vr500help_english.chm");
}

TEST_F(HelpTest, AFileOfAnotherUserInTheSharedFolderIsPassedOver) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to nobody";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    makePrinter("Fax", u"VR500 Fax", false);
    const std::string shared = toUtf8(Help().getHelpDir(u"Fax"));
    fs::create_directories(shared);
    const std::string planted = shared + "vr500help_english.chm";
    testsupport::writeWholeFile(planted, "planted");
    ASSERT_EQ(::chown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_EQ(Help().getHelpFilePath(u"Fax", u"english"), u"");
    // Giving the same file back to root, with name and bytes unchanged, makes it count. The owner
    // alone made the difference.
    ASSERT_EQ(::chown(planted.c_str(), 0, 0), 0);
    EXPECT_EQ(toUtf8(Help().getHelpFilePath(u"Fax", u"english")), planted);
}

// The installer's help folder counts a file only when nobody else can have placed it or written into it: a second
// name (a hard link to a file open to every user, say) or a write bit for others is passed over.
TEST_F(HelpTest, AnInstalledHelpFileCountsOnlyWhenNoOneElseCanHavePlacedOrWrittenIt) {
    makePrinter("Fax", u"VR500 Fax", false);
    const std::string shared = toUtf8(Help().getHelpDir(u"Fax"));
    fs::create_directories(shared);
    const std::string file = shared + "vr500help_english.chm";
    const struct {
        const char *what;
        mode_t mode;
        bool secondName;
        bool taken;
    } cases[] = {
        {"the installer's file", 0644, false, true},   {"read by the owner only", 0600, false, true},
        {"writable by the group", 0664, false, false}, {"writable by everyone", 0666, false, false},
        {"a second name", 0644, true, false},
    };
    for (const auto &c : cases) {
        // Both names go before each case. A second name left over would make create_hard_link
        // fail, and a file written anew starts with a single name and no mode from the case
        // before.
        fs::remove(file);
        fs::remove(dir.path() + "/other name");
        testsupport::writeWholeFile(file, "help");
        // Set explicitly, since the mode of a newly written file depends on the umask of the test
        // run.
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.secondName)
            fs::create_hard_link(file, dir.path() + "/other name");
        // The comparison yields whether the file was taken, so one line serves both kinds of case;
        // c.what names the case that failed.
        EXPECT_EQ(toUtf8(Help().getHelpFilePath(u"Fax", u"english")) == file, c.taken) << c.what;
    }
}

TEST_F(HelpTest, AUserFolderOpenToOthersIsNotUsed) {
    const std::string session = root.path() + "/session-" + std::to_string(::geteuid());
    fs::create_directories(session + "/help");
    // The folder already exists with mode 0777 when Help first looks at it. The expected answer is
    // an empty path, not a folder brought back to 0700.
    fs::permissions(session + "/help", fs::perms(0777));
    EXPECT_EQ(Help::getUserHelpDir(), u"");
}

TEST_F(HelpTest, WithoutAHelpWindowNothingIsShown) {
    makePrinter("Fax", u"VR500 Fax", false);
    const std::string own = toUtf8(Help::getUserHelpDir());
    testsupport::writeWholeFile(own + "vr500help_english.chm", "own");
    // The window is set on the class, before the Help object that is asked to show the topic
    // exists. The printer and a file in the user's folder are in place, so the request does not
    // come with an empty setup.
    Help::setHelpWindow(nullptr);
    EXPECT_FALSE(Help().showHelp(nullptr, u"Fax", u"/qelmadoc/IDH_FAXHISTORY_DLG.htm"));
}

} // namespace
