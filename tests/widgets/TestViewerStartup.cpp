// The viewer program's start as a real process (offscreen): every start that cannot go on ends at once without a
// window and traces why; one viewer runs per printer and user.
#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "tests/FaxPrinter.h"
#include "tests/JobDocument.h"
#include "tests/TestSupport.h"
#include "viewer/widgets/FaxHistoryGUIApp.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::parseTraceRecords;
using testsupport::TraceRecordLine;
using testsupport::TraceSessionProcess;

std::string document(const std::string &printer) {
    return testsupport::commandDocument("addjob", printer, {});
}

// A started viewer, ended when the test is done with it.
class Viewer : public testsupport::StartedProgram {
public:
    Viewer(const std::vector<std::string> &arguments, const std::string &log, const std::string &runtime,
           const std::vector<std::string> &display = {"QT_QPA_PLATFORM=offscreen"})
        : StartedProgram(command(arguments), log, environment(runtime, display)) {}
    bool endsSoon() { return ends(10000); }

private:
    static std::vector<std::string> command(const std::vector<std::string> &arguments) {
        std::vector<std::string> argv{testsupport::binaryPath("vr500zkv")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }
    // A session's runtime folder, which Qt would otherwise warn about.
    static std::vector<std::string> environment(const std::string &runtime, const std::vector<std::string> &display) {
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime};
        env.insert(env.end(), display.begin(), display.end());
        return env;
    }
};

class ViewerStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::makeFaxPrinter(printer);
        ASSERT_TRUE(session.waitStarted()) << session.output();
    }

    std::vector<TraceRecordLine> recordsOf(pid_t pid) {
        std::vector<TraceRecordLine> own;
        for (const TraceRecordLine &record : parseTraceRecords(session.output()))
            if (record.pid == pid)
                own.push_back(record);
        return own;
    }
    bool traced(pid_t pid, const std::string &function, const std::string &text) {
        for (const TraceRecordLine &record : recordsOf(pid))
            if (record.function == function && record.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Shown and loaded: the refresh posted by the main window has run.
    bool showsItsWindow(Viewer &viewer) {
        return testsupport::waitUntil(
            [&] { return viewer.running() && traced(viewer.pid(), "MainFrame::OnViewReflesh", "End."); });
    }

    testsupport::ScopedRoot root;
    testsupport::TempDir files;
    testsupport::TempDir runtime;
    TraceSessionProcess session{5, 1};
    const std::string printer = "Startup Fax";
};

TEST_F(ViewerStartupTest, AStartThatCannotGoOnEndsAtOnceSilentlyAndSaysWhyInTheTrace) {
    testsupport::writeWholeFile(files.path() + "/array.json", "[1, 2]");
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        const char *function;
        const char *reason;
    } cases[] = {
        {"no argument", {}, "FaxHistoryGUIApp::isOwnder", "No command document."},
        {"not JSON", {"printername"}, "FaxHistoryGUIApp::isOwnder", "No printer name"},
        {"unreadable file",
         {"-f", files.path() + "/missing.json"},
         "FaxHistoryGUIApp::isOwnder",
         "No command document."},
        {"not an object", {"-f", files.path() + "/array.json"}, "FaxHistoryGUIApp::isOwnder", "No printer name"},
        {"no printer name", {R"({"version": "1.0"})"}, "FaxHistoryGUIApp::isOwnder", "No printer name"},
        {"empty printer name", {document("")}, "FaxHistoryGUIApp::isOwnder", "No printer name"},
        {"no such printer", {document("Nowhere Fax")}, "FaxHistoryGUIApp::createFrame", "cannot be opened"},
    };
    for (const auto &c : cases) {
        const std::string log = files.path() + "/" + c.name + ".log";
        Viewer viewer(c.arguments, log, runtime.path());
        ASSERT_TRUE(viewer.endsSoon()) << c.name;
        EXPECT_EQ(testsupport::readWholeFile(log), "") << c.name;
        EXPECT_TRUE(testsupport::waitUntil([&] { return traced(viewer.pid(), c.function, c.reason); }, 5000))
            << c.name << ": " << session.output();
        // Everything it traced is in once its start has ended.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return traced(viewer.pid(), "FaxHistoryGUIApp::InitInstance", "End."); }, 5000));
        EXPECT_FALSE(traced(viewer.pid(), "MainFrame::create", "Called.")) << c.name;
    }
}

TEST_F(ViewerStartupTest, OneViewerPerPrinterAndUserTheSecondEndsAtOnce) {
    testsupport::makeFaxPrinter("Other Fax");
    Viewer first({document(printer)}, files.path() + "/first.log", runtime.path());
    ASSERT_TRUE(showsItsWindow(first)) << session.output();

    Viewer second({document(printer)}, files.path() + "/second.log", runtime.path());
    ASSERT_TRUE(second.endsSoon());
    EXPECT_TRUE(traced(second.pid(), "FaxHistoryGUIApp::isOwnder", "Another viewer runs"));
    EXPECT_TRUE(first.running());

    // Another printer gets its own viewer at the same time.
    Viewer other({document("Other Fax")}, files.path() + "/other.log", runtime.path());
    EXPECT_TRUE(showsItsWindow(other)) << session.output();
}

// Displays that cannot be reached: none named, one that no server answers, a platform Qt has no plugin for.
std::vector<std::vector<std::string>> unreachableDisplays() {
    std::string unused = ":4711";
    for (int n = 4711; std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++n)
        unused = ":" + std::to_string(n + 1);
    return {{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="},
            {"QT_QPA_PLATFORM=", "DISPLAY=" + unused, "WAYLAND_DISPLAY="},
            {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + unused},
            {"QT_QPA_PLATFORM=nosuchplatform"}};
}

// Qt would print its message and abort; the start ends as every other failed one, and the trace says why.
TEST_F(ViewerStartupTest, AStartWithoutAReachableDisplayEndsSilentlyAndSaysWhyInTheTrace) {
    int n = 0;
    for (const std::vector<std::string> &display : unreachableDisplays()) {
        const std::string log = files.path() + "/no-display-" + std::to_string(++n) + ".log";
        Viewer viewer({document(printer)}, log, runtime.path(), display);
        ASSERT_TRUE(viewer.endsSoon()) << display.back();
        EXPECT_EQ(viewer.exitCode(), 0) << display.back();
        EXPECT_EQ(testsupport::readWholeFile(log), "") << display.back();
        EXPECT_TRUE(testsupport::waitUntil([&] { return traced(viewer.pid(), "main", "No display"); }, 5000))
            << display.back() << ": " << session.output();
    }
    // Qt's own reason is in the record.
    EXPECT_NE(session.output().find("could not connect to display"), std::string::npos) << session.output();
}

// The preview program's start ends the same way, with its exit code for an image it cannot show.
TEST_F(ViewerStartupTest, ThePreviewWithoutAReachableDisplayEndsSilentlyAndSaysWhyInTheTrace) {
    const std::string image = files.path() + "/fax.tif";
    ASSERT_EQ(testsupport::runProcess({testsupport::binaryPath("make_tiff"), image, "1"}).exitCode, 0);
    int n = 0;
    for (const std::vector<std::string> &display : unreachableDisplays()) {
        const std::string log = files.path() + "/preview-" + std::to_string(++n) + ".log";
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime.path()};
        env.insert(env.end(), display.begin(), display.end());
        testsupport::StartedProgram preview({testsupport::binaryPath("vr500zkw"), image, "readonly"}, log, env);
        ASSERT_TRUE(preview.ends(10000)) << display.back();
        EXPECT_EQ(preview.exitCode(), 1) << display.back();
        EXPECT_EQ(testsupport::readWholeFile(log), "") << display.back();
        EXPECT_TRUE(testsupport::waitUntil([&] { return traced(preview.pid(), "vr500zkw::run", "No display"); }, 5000))
            << display.back() << ": " << session.output();
    }
}

// The document file stays where it is, unlike the notifier's.
TEST_F(ViewerStartupTest, TheDocumentFileIsLeftInPlace) {
    const std::string file = files.path() + "/viewer.json";
    testsupport::writeWholeFile(file, document(printer));
    Viewer viewer({"-f", file}, files.path() + "/viewer.log", runtime.path());
    ASSERT_TRUE(showsItsWindow(viewer)) << session.output();
    EXPECT_TRUE(fs::exists(file));
}

// The lock is the user's own: a printer name with a backslash makes a valid name, and a process holding the same
// name machine-wide (as another user could) does not keep the user's viewer from starting.
TEST_F(ViewerStartupTest, TheInstanceLockIsTheUsersOwn) {
    const std::string connection = "\\\\server\\Shared Fax";
    testsupport::makeFaxPrinter(connection);
    Viewer viewer({document(connection)}, files.path() + "/connection.log", runtime.path());
    EXPECT_TRUE(showsItsWindow(viewer)) << session.output();

    const std::string name =
        toUtf8(FaxHistoryGUIApp::viewerInstanceMutexName) + printer + toUtf8(SystemInfo().getUserName(false));
    const std::string held = files.path() + "/holder.log";
    const pid_t holder = testsupport::spawnProcess({testsupport::binaryPath("named_mutex_holder"), name}, held);
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::readWholeFile(held) == "holding created\n"; }))
        << testsupport::readWholeFile(held);
    Viewer own({document(printer)}, files.path() + "/own.log", runtime.path());
    EXPECT_TRUE(showsItsWindow(own)) << session.output();
    ::kill(holder, SIGTERM);
    testsupport::waitProcess(holder);
}

// The desktop groups the viewer's windows by the application's name and desktop file name.
TEST(ViewerApplication, NamesTheApplicationForTheDesktop) {
    FaxHistoryGUIApp app;
    EXPECT_EQ(QCoreApplication::applicationName(), "FaxHistoryGUI");
    EXPECT_EQ(QGuiApplication::desktopFileName(), FaxHistoryGUIApp::applicationUserModelId);
}

} // namespace
