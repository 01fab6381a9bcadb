#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "platform/MachinePaths.h"
#include "platform/Process.h"
#include "tests/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SystemInfo, QuotePath) {
    const struct {
        std::u16string path;
        std::u16string quoted;
    } cases[] = {
        {u"/opt/vr500/bin/vr500zkc", u"/opt/vr500/bin/vr500zkc"},
        {u"/opt/my programs/vr500zkc", u"\"/opt/my programs/vr500zkc\""},
        {u"/opt/my \"programs\"/a", u"\"/opt/my programs/a\""},
        {u"\"/opt/my programs/a\"", u"\"/opt/my programs/a\""},
        {u"\"/opt/a \"b\" c\"", u"\"/opt/a \"b\" c\""},
        {u"/opt/a\"b", u"/opt/a\"b"},
        {u"/opt/tab\there", u"/opt/tab\there"},
        {u"\"", u"\""},
    };
    for (const auto &c : cases) {
        std::u16string quoted = u"old";
        EXPECT_TRUE(quotePath(c.path, quoted)) << toUtf8(c.path);
        EXPECT_EQ(quoted, c.quoted) << toUtf8(c.path);
    }
    std::u16string untouched = u"old";
    EXPECT_FALSE(quotePath(u"", untouched));
    EXPECT_EQ(untouched, u"old");
}

TEST(SystemInfo, UserNamesAreTheBareAccountName) {
    const struct passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const std::u16string expected = fromUtf8(entry->pw_name);
    SystemInfo info;
    EXPECT_EQ(getProcessUserName(), expected);
    EXPECT_EQ(info.getUserName(true), expected);
    EXPECT_EQ(info.getUserName(false), expected);
    EXPECT_FALSE(info.isImpersonating());
}

TEST(SystemInfo, CommonAppDataFolderIsMadeForTheFaxUsersWithoutTrailingSeparator) {
    testsupport::ScopedRoot root;
    const std::u16string path = SystemInfo().getCommonAppDataPath();
    EXPECT_EQ(toUtf8(path), root.path() + "/ProgramData");
    struct stat st {};
    ASSERT_EQ(::lstat(toUtf8(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02770u);
    EXPECT_EQ(st.st_gid, ::getegid()); // the group the test's access settings name
    EXPECT_EQ(SystemInfo().getCommonAppDataPath(), path);
}

TEST(SystemInfo, NoCommonAppDataFolderWhenItCannotBeShared) {
    testsupport::ScopedRoot root;
    testsupport::writeWholeFile(root.path() + "/ProgramData", "not a folder");
    EXPECT_EQ(SystemInfo().getCommonAppDataPath(), u"");
}

} // namespace

namespace {

using testsupport::readWholeFile;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("PROBE_OUT", (dir.path() + "/args").c_str(), 1); }
    void TearDown() override { ::unsetenv("PROBE_OUT"); }
    std::string file(const std::string &name) const { return dir.path() + "/" + name; }
    std::u16string probe() const { return fromUtf8(testsupport::binaryPath("system_probe")); }
    std::u16string quoted(const std::string &name) const {
        std::u16string text(1, u'"');
        text += fromUtf8(file(name));
        text += u'"';
        return text;
    }

    testsupport::TempDir dir;
};

bool gone(uint32_t pid) {
    struct stat st {};
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0;
}

TEST_F(ProcessTest, ArgumentsAreSplitByTheWindowsRulesWithoutAShell) {
    const struct {
        std::u16string arguments;
        std::string received;
    } cases[] = {
        {u"", ""},
        {u"one two", "one\ntwo\n"},
        {u"\"a b\" c", "a b\nc\n"},
        {u"a\\\\\\\"b \"x\"\"y\"", "a\\\"b\nx\"y\n"},
        {u"$HOME;ls `id` | cat", "$HOME;ls\n`id`\n|\ncat\n"},
    };
    for (const auto &c : cases) {
        uint32_t pid = 0;
        uint32_t result = 1;
        ASSERT_TRUE(startProcessAndWait(probe(), c.arguments, 10000, pid, result, true));
        EXPECT_EQ(result, WAIT_OBJECT_0);
        EXPECT_NE(pid, 0u);
        EXPECT_EQ(readWholeFile(file("args")), toUtf8(probe()) + "\n" + c.received);
    }
}

TEST_F(ProcessTest, ProgramPathWithBlanksIsQuotedAndGetsNoTrailingBlank) {
    const std::string program = testsupport::copyProgram("system_probe", file("my programs"));
    uint32_t pid = 0;
    uint32_t result = 1;
    ASSERT_TRUE(startProcessAndWait(fromUtf8(program), u"", 10000, pid, result, false));
    EXPECT_EQ(readWholeFile(file("args")), program + "\n");
}

TEST_F(ProcessTest, NoDescriptorOfTheCallerIsInherited) {
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    uint32_t pid = 0;
    uint32_t result = 1;
    const bool ended = startProcessAndWait(probe(), u"--fds " + quoted("fds"), 10000, pid, result, false);
    ::close(leaked);
    ASSERT_TRUE(ended);
    EXPECT_EQ(readWholeFile(file("fds")), "0\n1\n2\n");
}

TEST_F(ProcessTest, AChildThatOutlivesTheWaitKeepsRunningAndIsReaped) {
    uint32_t pid = 0;
    uint32_t result = 0;
    EXPECT_FALSE(startProcessAndWait(probe(), u"--wait-for " + quoted("go") + u" --touch " + quoted("done"), 50, pid,
                                     result, true));
    EXPECT_EQ(result, WAIT_TIMEOUT);
    ASSERT_NE(pid, 0u);
    EXPECT_FALSE(gone(pid));
    testsupport::writeWholeFile(file("go"), "");
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::readWholeFile(file("done")) == "x"; }));
    // Not left a zombie.
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone(pid); }));
}

TEST_F(ProcessTest, StartWithoutWaitRunsTheChildAndReapsIt) {
    uint32_t pid = 0;
    ASSERT_TRUE(startProcess(probe(), u"--touch " + quoted("done"), pid, true));
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::readWholeFile(file("done")) == "x"; }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone(pid); }));
}

TEST_F(ProcessTest, FailedStartsLeaveTheOutValues) {
    const std::u16string programs[] = {u"", fromUtf8(file("missing")), fromUtf8(dir.path())};
    for (const auto &program : programs) {
        uint32_t pid = 77;
        uint32_t result = 5;
        EXPECT_FALSE(startProcessAndWait(program, u"", 1000, pid, result, false));
        EXPECT_EQ(pid, 77u);
        EXPECT_EQ(result, 0u);
        EXPECT_FALSE(startProcess(program, u"x", pid, false));
        EXPECT_EQ(pid, 77u);
        EXPECT_FALSE(shellExecuteAndWait(program, u""));
    }
}

TEST_F(ProcessTest, ShellOpenHandsOutTheExitCode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "as root the program runs directly; others go through the elevation prompt";
    for (const int code : {0, 3, 255}) {
        std::optional<int> exitCode;
        EXPECT_TRUE(shellExecuteAndWait(probe(), u"--exit " + fromUtf8(std::to_string(code)), &exitCode));
        EXPECT_EQ(exitCode, code);
    }
    EXPECT_TRUE(shellExecuteAndWait(probe(), u"--exit 0"));
}

// The elevation prompt of a user without an agent to answer it refuses, and the program never runs.
TEST_F(ProcessTest, ShellOpenWithoutRootGoesThroughTheElevationPrompt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the probe as nobody";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string program = testsupport::copyProgram("system_probe", file("bin"));
    const auto result = testsupport::runProcess(
        testsupport::asUser("nobody", {program, "--shell-open", program, "--touch " + file("ran")}), {"PROBE_OUT="});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("result=0 exit=127"), std::string::npos) << result.output;
    EXPECT_EQ(readWholeFile(file("ran")), "");
}

// The program's own wait starts once the launcher (the elevation prompt) has become the program.
TEST_F(ProcessTest, ALaunchedProgramIsWaitedForFromItsOwnStart) {
    const std::string launcher = testsupport::binaryPath("prompt_launcher");
    const std::string program = testsupport::binaryPath("system_probe");
    const struct {
        std::vector<std::string> argv;
        platform::WaitOutcome outcome;
        int exitCode;
    } cases[] = {
        // The prompt takes longer than the program may: the program still gets its whole wait.
        {{launcher, "700", program, "--exit", "3"}, platform::WaitOutcome::Ended, 3},
        // A program that does not end in its own time after the prompt.
        {{launcher, "100", program, "--wait-for", file("never")}, platform::WaitOutcome::TimedOut, -1},
        // A prompt nobody answers.
        {{launcher, "3000", "0"}, platform::WaitOutcome::TimedOut, -1},
        // A refused prompt ends the launcher without the program.
        {{launcher, "0", "126"}, platform::WaitOutcome::Ended, 126},
    };
    std::vector<pid_t> left;
    for (const auto &c : cases) {
        pid_t pid = -1;
        platform::WaitOutcome outcome = platform::WaitOutcome::Failed;
        int exitCode = -1;
        ASSERT_TRUE(platform::startLaunchedProgramAndWait(c.argv, 1500, 300, pid, outcome, exitCode));
        EXPECT_EQ(outcome, c.outcome) << c.argv[1];
        EXPECT_EQ(exitCode, c.exitCode) << c.argv[1];
        if (outcome == platform::WaitOutcome::TimedOut)
            left.push_back(pid);
    }
    // The programs left running end before their folder goes.
    testsupport::writeWholeFile(file("never"), "");
    for (const pid_t pid : left)
        EXPECT_TRUE(testsupport::waitUntil([&] { return gone(static_cast<uint32_t>(pid)); }));
    pid_t pid = -1;
    platform::WaitOutcome outcome = platform::WaitOutcome::Failed;
    int exitCode = -1;
    EXPECT_FALSE(platform::startLaunchedProgramAndWait({file("missing")}, 100, 100, pid, outcome, exitCode));
}

TEST(SystemInfoAdministrator, RootOrAMemberOfAnAdministratorsGroupOfTheMachinesSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the probe as nobody with chosen groups";
    EXPECT_TRUE(isAdministrator());
    testsupport::ScopedRoot root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string program = testsupport::copyProgram("system_probe", root.path() + "/bin");
    const std::vector<std::string> defaults{"sudo", "wheel"};
    const struct {
        std::string groups;
        std::vector<std::string> adminGroups;
        std::string environment;
        bool administrator;
    } cases[] = {
        {"", defaults, "", false},
        {"sudo", defaults, "", true},
        {"sudo", {"wheel"}, "", false},
        {"daemon", {"staff", "daemon"}, "", true},
        {"", {"nogroup"}, "", true}, // nobody's own group counts too
        // The caller's environment names no administrators.
        {"", defaults, "VR500_ADMIN_GROUPS=nogroup", false},
        {"sudo", {}, "VR500_ADMIN_GROUPS=sudo", false},
    };
    for (const auto &c : cases) {
        root.writeAccessSettings("vr500", c.adminGroups);
        std::vector<std::string> env{"PROBE_OUT="};
        if (!c.environment.empty())
            env.push_back(c.environment);
        const auto result =
            testsupport::runProcess(testsupport::asUser("nobody", {program, "--admin", "x"}, c.groups), env);
        EXPECT_EQ(result.output, c.administrator ? "admin=1\n" : "admin=0\n") << c.groups << " " << c.environment;
    }
}

} // namespace
