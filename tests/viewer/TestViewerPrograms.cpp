// The view model in a real viewer process, installed under the viewer's name beside stand-ins for the programs it
// starts, which record their command lines.
#include "common/StringUtility.h"
#include "platform/WindowsCommandLine.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

const std::string printer = "Viewer Fax";

// A final line break adds no extra entry and an empty text gives no lines, but blank lines in
// between are kept; the test of the short program name counts on them.
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Undoes the quoting of one recorded command line, so that tests compare arguments rather than
// quoting style. The split works on UTF-16, hence the conversion both ways. EXPECT is used because
// a fatal assertion cannot stand in a function that returns a value.
std::vector<std::string> splitRecorded(const std::string &line) {
    std::vector<std::u16string> wide;
    EXPECT_TRUE(platform::splitCommandLine(fromUtf8(line), wide));
    std::vector<std::string> arguments;
    for (const std::u16string &argument : wide)
        arguments.push_back(toUtf8(argument));
    return arguments;
}

// The send time ends with the track id: R1 gives 20240102R1. Ids of equal length therefore sort by
// their own text, and N3 counts as newer than N1.
JobInfo job(const std::string &trackid, const std::string &user, const std::string &status,
            const std::string &image = "") {
    JobInfo info;
    info.jobinfo = {{"trackid", trackid},
                    {"sendtime", "2024010" + std::to_string(trackid.size()) + trackid},
                    {"windowslogonusername", user},
                    {"status", status},
                    {"sendimagefilename", image}};
    return info;
}

// The argument is compared as a whole, so indentation, the blanks around the colons, the order of
// the keys and the final line break all have to match. Values are inserted without escaping, so
// callers must pass ids and names that need none.
std::string updateDocument(const std::string &trackid, const std::string &user) {
    return "{\n   \"command\" : \"updatejob\",\n   \"jobinfo\" : {\n      \"trackid\" : \"" + trackid +
           "\",\n      \"windowslogonusername\" : \"" + user + "\"\n   },\n   \"printername\" : \"" + printer +
           "\",\n   \"version\" : \"1.0\"\n}\n";
}

// Each test stores jobs directly, runs the viewer as a separate process with runViewer(), and then
// reads what it printed and, through recorded(), which programs it started. The viewer and the
// recording programs share one bin folder because the viewer looks for the others beside itself.
class ViewerProgramTest : public testing::Test {
protected:
    void SetUp() override {
        // Reachable for another user: the programs, the root and a record folder every user can write.
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        viewer = install("view_model_driver", "vr500zkv");
        install("record_command_line", "vr500zkn");
        install("record_command_line", "vr500zkw");
        fs::create_directories(root.path() + "/records");
        // The mode is set explicitly because the umask limits the one given when the folder is
        // created. A program started by another user could otherwise not write its record.
        ASSERT_EQ(::chmod((root.path() + "/records").c_str(), 0777), 0);
        // The other user is a fax user too, in the installed group (root passes every check anyway).
        if (!testsupport::installedUsersGroupId().empty())
            root.writeAccessSettings(testsupport::installedUsersGroup);
        testsupport::makeFaxPrinter(printer);
        testsupport::setSaveOptions(printer, "500", "historyandimage");
        storage = FaxHistoryStorage::create(printer);
        ASSERT_TRUE(storage);
        // The path ends with a separator; tests append image/ to it directly.
        folder = FaxHistoryStorage::getSaveFolderPath(printer);
    }

    // The copy arrives under the program's own name and is then renamed, which frees that name:
    // the recording program can be installed twice under two names. An existing file of the target
    // name is replaced.
    std::string install(const std::string &program, const std::string &name) {
        const std::string copy = testsupport::copyProgram(program, bin);
        fs::rename(copy, bin + "/" + name);
        return bin + "/" + name;
    }

    // An empty user runs the viewer under the account of the tests; otherwise the command is
    // wrapped to run as that user with the fax users' group. The record file is named in the
    // environment, which the programs started by the viewer inherit.
    testsupport::ProcessResult runViewer(const std::vector<std::string> &arguments, const std::string &user = "") {
        std::vector<std::string> argv{viewer};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        if (!user.empty())
            argv = testsupport::asUser(user, argv, usersGroup());
        return runProcess(argv, {"VR500_RECORD_FILE=" + records});
    }

    std::string usersGroup() const { return testsupport::installedUsersGroupId(); }

    // One command line per start, in the order they were made.
    std::vector<std::string> recorded() const {
        // Records end with a zero byte, not a line break, because the JSON document in a command
        // line contains line breaks itself. If no program was started the list is empty.
        std::vector<std::string> lines;
        std::istringstream in(testsupport::readWholeFile(records));
        for (std::string line; std::getline(in, line, '\0');)
            lines.push_back(line);
        return lines;
    }

    testsupport::ScopedRoot root;
    // This and the next member are built from root, so root must stay declared above them.
    const std::string bin = root.path() + "/bin";
    const std::string records = root.path() + "/records/started";
    std::string viewer;
    std::unique_ptr<FaxHistoryStorage> storage;
    std::string folder;
};

TEST_F(ViewerProgramTest, AdministratorSeesEveryJobAndRechecksOnlyItsOwnUnfinishedOnes) {
    // Only R1 and R2 belong to root and are unfinished. N1 has another owner, R3 is done, and R4
    // and R5 differ just in the case of the owner or the status, which is enough to leave them
    // out. All six are still listed.
    for (const JobInfo &info :
         {job("R1", "root", "sending"), job("N1", "nobody", "sending"), job("R2", "root", "pending"),
          job("R3", "root", "success"), job("R4", "Root", "pending"), job("R5", "root", "Sending")})
        ASSERT_TRUE(storage->addJob(info));
    const auto run = runViewer({printer, "load"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesOf(run.output).size(), 6u) << run.output;

    const std::vector<std::string> starts = recorded();
    ASSERT_EQ(starts.size(), 2u);
    // The starts follow the order in which the jobs were stored, R1 before R2, not the
    // newest-first order of the list.
    EXPECT_EQ(splitRecorded(starts[0]), (std::vector<std::string>{bin + "/vr500zkn", updateDocument("R1", "root")}));
    EXPECT_EQ(splitRecorded(starts[1]), (std::vector<std::string>{bin + "/vr500zkn", updateDocument("R2", "root")}));
}

TEST_F(ViewerProgramTest, UserSeesOnlyOwnJobs) {
    // Only root can switch to another user, and that user needs the group to get at the fax data.
    if (::geteuid() != 0 || testsupport::installedUsersGroupId().empty())
        GTEST_SKIP() << "needs root and the fax users' group to run the viewer as nobody";
    // N2 is left out because its owner differs in case. N3 is listed but not rechecked, since its
    // status is final, which leaves N1 as the only start.
    for (const JobInfo &info : {job("R1", "root", "sending"), job("N1", "nobody", "sending"),
                                job("N2", "Nobody", "pending"), job("N3", "nobody", "error")})
        ASSERT_TRUE(storage->addJob(info));
    const auto run = runViewer({printer, "load"}, "nobody");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesOf(run.output), (std::vector<std::string>{"N3", "N1"}));
    const std::vector<std::string> starts = recorded();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(splitRecorded(starts[0]).at(1), updateDocument("N1", "nobody"));
}

TEST_F(ViewerProgramTest, UserWithoutANameSeesNothingAndStartsNoNotifier) {
    if (::geteuid() != 0 || testsupport::installedUsersGroupId().empty())
        GTEST_SKIP() << "needs root and the fax users' group to run the viewer under a user id without an account";
    const std::string uid = "54321"; // no account in the user database
    // The test means something only if the id really has no account, so this is checked first.
    ASSERT_EQ(::getpwuid(static_cast<uid_t>(std::stoul(uid))), nullptr);
    // E1 has an empty owner: a viewer that took its missing user name for an empty one would list
    // this job and recheck it.
    for (const JobInfo &info : {job("E1", "", "pending"), job("N1", "nobody", "sending")})
        ASSERT_TRUE(storage->addJob(info));
    // The ids are given as numbers because there is no name to look up. The fax users' group is
    // still granted, so the empty output comes from the missing name and not from denied access.
    const auto run = runProcess(
        {"/usr/bin/setpriv", "--reuid", uid, "--regid", uid, "--groups", usersGroup(), "--", viewer, printer, "load"},
        {"VR500_RECORD_FILE=" + records});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(recorded(), std::vector<std::string>{});
}

TEST_F(ViewerProgramTest, PreviewOpensOnlyARegularImageInsideTheImageFolder) {
    fs::create_directories(folder + "image/2024");
    testsupport::writeWholeFile(folder + "image/2024/P1.tif", "image");
    testsupport::writeWholeFile(root.path() + "/secret.tif", "secret");
    fs::create_symlink(root.path() + "/secret.tif", folder + "image/link.tif");
    // One job for each reason to refuse: a path that climbs out of the folder, a link that leads
    // out of it, a missing file, an absolute path, an empty name and a folder. P1 shows that a
    // file in a subfolder is accepted.
    const std::vector<JobInfo> refused = {job("P2", "root", "success", "../FAXHistory.qdb"),
                                          job("P3", "root", "success", "link.tif"),
                                          job("P4", "root", "success", "missing.tif"),
                                          job("P5", "root", "success", root.path() + "/secret.tif"),
                                          job("P6", "root", "success", ""),
                                          job("P7", "root", "success", "2024")};
    for (const JobInfo &info : refused)
        ASSERT_TRUE(storage->addJob(info));
    ASSERT_TRUE(storage->addJob(job("P1", "root", "success", "2024/P1.tif")));

    // A refused preview also ends with exit code 0, so only the records can tell whether a program
    // was started.
    for (const JobInfo &info : refused)
        EXPECT_EQ(runViewer({printer, "preview", info.jobinfo.at("trackid")}).exitCode, 0);
    EXPECT_EQ(runViewer({printer, "preview", "P1"}).exitCode, 0);
    // The started program runs on its own and may write its record after the viewer has ended,
    // hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorded().empty(); }));
    testsupport::sleepFor(200); // a refused start, had there been one, would have written by now
    const std::vector<std::string> starts = recorded();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(splitRecorded(starts[0]),
              (std::vector<std::string>{bin + "/vr500zkw", folder + "image/2024/P1.tif", "readonly"}));
}

TEST_F(ViewerProgramTest, ProgramPathsAreReadWholeAndNamedAfterTheViewer) {
    // Longer than the 260 characters a fixed buffer holds.
    std::string deep = root.path();
    // Six folders of 61 characters with their separators add 366 to the path, while each single
    // name stays well below the usual limit of 255 bytes.
    for (int i = 0; i < 6; ++i)
        deep += "/" + std::string(60, static_cast<char>('a' + i));
    const std::string program = testsupport::copyProgram("view_model_driver", deep);
    fs::rename(program, deep + "/vr500zkv");
    const auto run = runProcess({deep + "/vr500zkv", "paths"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string parent = deep.substr(0, deep.rfind('/') + 1);
    // The help file is named twice, beside the program and one folder up; the other paths all lie
    // in the program's own folder.
    EXPECT_EQ(linesOf(run.output),
              (std::vector<std::string>{deep + "/vr500zkv", deep + "/", "vr500zkv", deep + "/vr500hlp.hlz",
                                        parent + "vr500hlp.hlz", deep + "/vr500zkc", deep + "/vr500zkn",
                                        deep + "/vr500zkw"}));
}

// An upgrade replaces the program's file while it runs: the kernel then names the running file "... (deleted)", and
// the siblings are still looked for beside the path it was started by.
TEST_F(ViewerProgramTest, ARunningProgramWhoseFileWasReplacedStillFindsItsSiblings) {
    const std::string go = root.path() + "/go";
    const std::string log = root.path() + "/paths.log";
    // The process waits for the go file, which is written only after the replacement. Its paths
    // are thus worked out when its own file has already been replaced.
    testsupport::StartedProgram running({viewer, "paths-after", go}, log, {});
    const std::string upgrade = testsupport::copyProgram("view_model_driver", root.path());
    // Renaming puts a new file under the old path while the running process keeps the old one.
    // Writing into the file of a running program would be refused.
    fs::rename(upgrade, viewer);
    testsupport::writeWholeFile(go, "");
    ASSERT_TRUE(running.ends(20000));
    ASSERT_EQ(running.exitCode(), 0) << testsupport::readWholeFile(log);
    const std::string parent = bin.substr(0, bin.rfind('/') + 1);
    EXPECT_EQ(linesOf(testsupport::readWholeFile(log)),
              (std::vector<std::string>{viewer, bin + "/", "vr500zkv", bin + "/vr500hlp.hlz", parent + "vr500hlp.hlz",
                                        bin + "/vr500zkc", bin + "/vr500zkn", bin + "/vr500zkw"}));

    // A file whose name really ends so keeps its whole name.
    const std::string named = install("view_model_driver", "viewer (deleted)");
    const auto run = runProcess({named, "paths"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesOf(run.output).at(0), named);
}

TEST_F(ViewerProgramTest, AFileNameShorterThanTheRolePartGivesNoSiblingPaths) {
    // The viewer vr500zkv and its siblings share the first five characters and differ within the
    // last three; zv has only two. Its path, folder and name are still reported, and the five
    // derived paths are empty.
    fs::rename(viewer, bin + "/zv");
    const auto run = runProcess({bin + "/zv", "paths"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesOf(run.output), (std::vector<std::string>{bin + "/zv", bin + "/", "zv", "", "", "", "", ""}));
}

} // namespace
