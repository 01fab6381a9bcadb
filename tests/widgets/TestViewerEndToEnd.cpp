// The real programs together in a real X server: the notifier records two jobs against the device simulator, the
// viewer shows them, a second viewer ends at once, and the history is exported and deleted through the menus,
// driven with xdotool as a person would. Screenshots go to the build's screenshots folder.
#include "catalog/MessageCatalog.h"
#include "common/StringUtility.h"
#include "source/FaxHistoryStorage.h"
#include "tests/DeviceSimulator.h"
#include "tests/FaxPrinter.h"
#include "tests/JobDocument.h"
#include "tests/SessionBus.h"
#include "tests/TestSupport.h"
#include "tests/XServer.h"
#include "tests/widgets/ViewerHistory.h"
#include "viewer/DPI.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr const char *printer = "Front Desk Fax";
constexpr int SENDING = 0x70;
constexpr int COMPLETE = 0x00;
constexpr int COMMUNICATION_ERROR = 0x01;
constexpr int windowLimitMs = 20000;

std::string english(std::u16string_view key) {
    return toUtf8(getMessage(*findMessageTable(u"english"), key));
}

// The key that picks a menu item: the letter after its "&".
std::string mnemonic(std::u16string_view key) {
    const std::string text = english(key);
    const auto mark = text.find('&');
    return mark == std::string::npos || mark + 1 >= text.size()
               ? std::string()
               : std::string(1, static_cast<char>(std::tolower(text[mark + 1])));
}

std::string userName() {
    const struct passwd *entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "";
}

std::string jobDocument(const std::string &trackid, const std::string &jobname, const std::string &destination,
                        const std::string &address) {
    const FieldMap job{{"trackid", trackid},
                       {"sendtime", "2027/01/02 09:30:" + trackid.substr(trackid.size() - 2)},
                       {"jobname", jobname},
                       {"userid", "desk"},
                       {"windowslogonusername", userName()},
                       {"ipaddress", address},
                       {"coverletterprint", "off"},
                       {"notification", "off"}};
    const FieldMap target{{"destination", destination},
                          {"linetype", "g3"},
                          {"to_contact", "Accounts"},
                          {"to_company", "Example Trading"}};
    return commandDocument("addjob", printer, job, {target});
}

class ViewerEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = XServer::missingTools();
        if (!missing.empty())
            GTEST_SKIP() << "no X server for the real viewer: " << missing;
        x_ = std::make_unique<XServer>(2200, 1500);
        ASSERT_TRUE(x_->running()) << "Xvfb did not start";
        const auto added = runProcess(
            {binaryPath("vr500printer"), "add", printer, "--driver", "VR500 Fax Driver", "--folder", "FrontDesk"});
        ASSERT_EQ(added.exitCode, 0) << added.output;
        device_ = std::make_unique<DeviceSimulator>(writeNotifierSettings());
        ASSERT_TRUE(trace_.waitStarted()) << trace_.output();
        fs::create_directories(shots_);
    }

    // The notifier records the job and watches it to its end.
    void sendThroughNotifier(const std::string &document) {
        StartedProgram notifier({binaryPath("vr500zkn"), document}, files_.path() + "/notifier.log",
                                {bus_.environment(), "VR500_TIME_SLICE_MS=10"});
        ASSERT_TRUE(notifier.ends(60000)) << readWholeFile(files_.path() + "/notifier.log");
        EXPECT_EQ(notifier.exitCode(), 0) << readWholeFile(files_.path() + "/notifier.log");
    }

    std::vector<std::string> viewerEnvironment(const std::string &locale = "en_US.UTF-8") {
        std::vector<std::string> env = x_->environment();
        // Qt's own settings (the folder picker keeps its column widths there) in the test's folder, not the user's.
        // The test's folder is the user's home, where the folder picker opens.
        env.insert(env.end(), {"LC_ALL=" + locale, "LANGUAGE=", "XDG_CONFIG_HOME=" + files_.path() + "/config",
                               "HOME=" + files_.path()});
        // Export and delete are administrator items: outside root, the process's own group counts as one.
        if (::geteuid() != 0) {
            const struct group *own = ::getgrgid(::getegid());
            const std::string name = own ? own->gr_name : "";
            root_.writeAccessSettings(name, {name});
        }
        return env;
    }

    // Started in a working folder of its own, which the folder picker does not open on.
    std::unique_ptr<StartedProgram> startViewer(const std::string &name, const std::string &locale = "en_US.UTF-8") {
        const std::string working = files_.path() + "/working";
        fs::create_directories(working);
        return std::make_unique<StartedProgram>(
            std::vector<std::string>{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", working, binaryPath("vr500zkv"),
                                     R"({"version": "1.0", "printername": ")" + std::string(printer) + R"("})"},
            files_.path() + "/" + name + ".log", viewerEnvironment(locale));
    }

    bool traced(pid_t pid, const std::string &function, const std::string &text) const {
        for (const TraceRecordLine &record : parseTraceRecords(trace_.output()))
            if (record.pid == pid && record.function == function && record.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // A shown window of the process other than those known; empty when none appears within the limit.
    std::string newWindow(pid_t pid, const std::set<std::string> &known, int limitMs = windowLimitMs) const {
        std::string found;
        waitUntil(
            [&] {
                for (const std::string &id : x_->windowsOf(pid))
                    if (!known.count(id))
                        found = id;
                return !found.empty();
            },
            limitMs);
        return found;
    }
    bool shown(pid_t pid, const std::string &window) const {
        const auto windows = x_->windowsOf(pid);
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    bool hidden(pid_t pid, const std::string &window, int limitMs = windowLimitMs) const {
        return waitUntil([&] { return !shown(pid, window); }, limitMs);
    }

    // A key to the open menu, which holds the keyboard.
    void press(const std::string &name) const {
        const auto sent = x_->xdotool({"key", name});
        ASSERT_EQ(sent.exitCode, 0) << sent.output;
    }
    // Keys to a window once it has the keyboard: a window can be shown before it takes the focus.
    void pressIn(const std::string &window, const std::string &name) const {
        const auto sent = x_->xdotool({"windowfocus", "--sync", window, "key", name});
        ASSERT_EQ(sent.exitCode, 0) << sent.output;
    }
    void typeIn(const std::string &window, const std::string &text) const {
        const auto sent = x_->xdotool({"windowfocus", "--sync", window, "type", "--delay", "5", text});
        ASSERT_EQ(sent.exitCode, 0) << sent.output;
    }
    // Answers the dialog with the key until it closes, as a person presses again when nothing happened: the
    // folder picker ignores Return while its button waits for the typed folder to be looked up.
    bool answer(pid_t pid, const std::string &dialog, const std::string &key) const {
        for (int tries = 0; tries < 10; ++tries) {
            if (!shown(pid, dialog))
                return true;
            x_->xdotool({"windowfocus", "--sync", dialog, "key", key});
            if (hidden(pid, dialog, 2000))
                return true;
        }
        return false;
    }

    // Opens the Log menu by its mnemonic from the main window; the menu's window, empty when it did not open. Keys
    // pressed before the window is active again after a dialog are lost: as a person would, it presses again.
    std::string openLogMenu(pid_t viewer, const std::string &main) const {
        for (int tries = 0; tries < 10; ++tries) {
            pressIn(main, "alt+l");
            const std::string menu = newWindow(viewer, {main}, 3000);
            if (!menu.empty())
                return menu;
        }
        return {};
    }

    void screenshot(const std::string &window, const std::string &name) const {
        const char *dpi = std::getenv("QT_FONT_DPI");
        dpi = dpi && *dpi ? dpi : "96";
        const std::string file = shots_ + "/e2e_" + name + "_" + std::string(dpi) + "dpi.png";
        EXPECT_TRUE(x_->screenshot(window, file)) << file;
    }

    size_t storedJobs() const {
        return std::stoul(querySql(historyDatabasePath(printer), "SELECT count(*) FROM jobHistory;").at(0).at(0));
    }

    ScopedRoot root_;
    TempDir files_;
    SessionBus bus_;
    std::unique_ptr<XServer> x_;
    std::unique_ptr<DeviceSimulator> device_;
    TraceSessionProcess trace_{4, 1};
    const std::string shots_ = std::string(VR500_BINARY_DIR) + "/screenshots";
};

TEST_F(ViewerEndToEndTest, NotifierHistoryIsShownExportedAndDeletedThroughTheMenus) {
    device_->script("E2E-01", {DeviceStep::record(SENDING), DeviceStep::record(COMPLETE, 3, 17)});
    device_->script("E2E-02", {DeviceStep::record(COMMUNICATION_ERROR)});
    sendThroughNotifier(jobDocument("E2E-01", "quote.pdf", "0311112222", device_->address()));
    sendThroughNotifier(jobDocument("E2E-02", "invoice.pdf", "0322223333", device_->address()));
    ASSERT_EQ(storedJobs(), 2u);

    // Found by its title once its list shows the jobs.
    const std::string title = english(u"history_title");
    auto viewer = startViewer("viewer");
    ASSERT_TRUE(waitUntil([&] { return !x_->windowsNamed(title).empty(); }, windowLimitMs))
        << readWholeFile(files_.path() + "/viewer.log") << "\nXvfb on " << x_->display()
        << (x_->alive() ? " running" : " ended") << ":\n"
        << x_->log();
    const std::string main = x_->windowsNamed(title).front();
    EXPECT_EQ(x_->xdotool({"getwindowpid", main}).output, std::to_string(viewer->pid()));
    ASSERT_TRUE(waitUntil([&] { return traced(viewer->pid(), "JobListView::OnPaint", "first rows"); }, windowLimitMs))
        << trace_.output();
    screenshot(main, "main");

    // A second start for the same printer and user ends at once and leaves the first alone.
    auto second = startViewer("second");
    ASSERT_TRUE(second->ends(windowLimitMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(traced(second->pid(), "FaxHistoryGUIApp::isOwnder", "Another viewer runs")) << trace_.output();
    EXPECT_EQ(x_->windowsNamed(title).size(), 1u);
    EXPECT_TRUE(viewer->running());

    // Log > Export: the folder picker, open on the user's home folder, takes a typed folder name and Return.
    // (A whole path typed there was seen to lose keys on a busy machine, as the picker's completion list closes and
    // opens again at each "/"; one name keeps the list open.)
    const std::string target = files_.path() + "/export";
    fs::create_directories(target);
    const std::string menu = openLogMenu(viewer->pid(), main);
    ASSERT_FALSE(menu.empty());
    screenshot(menu, "log_menu");
    press(mnemonic(u"menu_log_export"));
    const std::string picker = newWindow(viewer->pid(), {main, menu});
    ASSERT_FALSE(picker.empty());
    typeIn(picker, "export");
    screenshot(picker, "export_picker");
    ASSERT_TRUE(answer(viewer->pid(), picker, "Return"));
    const std::string csvPath = target + "/FaxHistory/History.csv";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(csvPath); }, windowLimitMs)) << trace_.output();
    const std::string csv = readWholeFile(csvPath);
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(csv.find("\"" + english(u"sendtime") + "\""), 3u) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
    EXPECT_NE(csv.find("\"17\",\"quote.pdf\",\"0311112222\",\"" + english(u"g3") + "\",\"3\",\"" + english(u"success") +
                       "\""),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\"invoice.pdf\",\"0322223333\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"" + english(u"fax_communication_error") + "\""), std::string::npos) << csv;

    // Log > Delete all: Return takes the default answer, No, and the rows stay.
    const std::string deleteKey = mnemonic(u"menu_log_delete");
    std::string deleteMenu = openLogMenu(viewer->pid(), main);
    ASSERT_FALSE(deleteMenu.empty());
    press(deleteKey);
    const std::string confirm = newWindow(viewer->pid(), {main, deleteMenu});
    ASSERT_FALSE(confirm.empty());
    screenshot(confirm, "delete_confirm");
    ASSERT_TRUE(answer(viewer->pid(), confirm, "Return"));
    // The question once more: the first answer's handling has ended by the time it shows.
    deleteMenu = openLogMenu(viewer->pid(), main);
    ASSERT_FALSE(deleteMenu.empty());
    press(deleteKey);
    const std::string again = newWindow(viewer->pid(), {main, deleteMenu});
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(storedJobs(), 2u);

    // Yes: the rows are gone.
    ASSERT_TRUE(answer(viewer->pid(), again, "alt+y"));
    EXPECT_TRUE(waitUntil([&] { return storedJobs() == 0; }, windowLimitMs));
    EXPECT_TRUE(querySql(historyDatabasePath(printer), "SELECT * FROM Destination;").empty());
    sleepFor(300); // the list's repaint, for the picture only
    screenshot(main, "deleted");

    // Log > Exit ends the viewer.
    ASSERT_FALSE(openLogMenu(viewer->pid(), main).empty());
    press(mnemonic(u"menu_log_exit"));
    ASSERT_TRUE(viewer->ends(windowLimitMs));
    EXPECT_EQ(viewer->exitCode(), 0);
}

} // namespace

namespace {

// The pixels of the main window's background, behind the labels.
bool isBackground(QRgb pixel) {
    return std::abs(qRed(pixel) - 237) + std::abs(qGreen(pixel) - 241) + std::abs(qBlue(pixel) - 244) < 60;
}

// The right end of the count's ink in the window's picture: in the band where the count stands (the picture's first
// row of the background colour below the menu bar is the client area's top), the ink that starts at the left, up to
// the first stretch of background wider than a word's space.
int countInkEnd(const QImage &picture, const DPI &dpi) {
    int top = 0;
    while (top < picture.height() && picture.pixel(2, top) != qRgb(237, 241, 244))
        ++top;
    const auto inked = [&](int x) {
        for (int y = top + dpi.scaleY(23); y < top + dpi.scaleY(46) && y < picture.height(); ++y)
            if (!isBackground(picture.pixel(x, y)))
                return true;
        return false;
    };
    int end = -1;
    for (int x = 0; x < picture.width(); ++x) {
        if (inked(x))
            end = x;
        else if (end >= 0 && x - end > dpi.scaleX(10))
            break;
    }
    return end;
}

} // namespace

// A German history of 10 000 jobs: the count's text is wider than the 160 pixels of its place in the table, and the
// picture of the real window shows all of it, five digits included, as far as the text measures in the window's font.
TEST_F(ViewerEndToEndTest, AGermanHistoryOfTenThousandJobsShowsTheWholeCount) {
    ASSERT_TRUE(FaxHistoryStorage::create(printer));
    addFinishedJobs(printer, 10000);
    ASSERT_EQ(storedJobs(), 10000u);
    auto viewer = startViewer("german", "de_DE.UTF-8");
    const std::string title = toUtf8(getMessage(*findMessageTable(u"german"), u"history_title"));
    ASSERT_TRUE(waitUntil([&] { return !x_->windowsNamed(title).empty(); }, windowLimitMs))
        << readWholeFile(files_.path() + "/german.log");
    const std::string main = x_->windowsNamed(title).front();
    ASSERT_TRUE(waitUntil([&] { return traced(viewer->pid(), "JobListView::OnPaint", "first rows"); }, windowLimitMs))
        << trace_.output();
    sleepFor(300); // the count's repaint after the load
    screenshot(main, "german_10000");
    const char *dpiText = std::getenv("QT_FONT_DPI");
    const int dpiValue = dpiText && *dpiText ? std::atoi(dpiText) : 96;
    const DPI dpi(dpiValue, dpiValue);
    const QImage picture(QString::fromStdString(shots_ + "/e2e_german_10000_" + std::to_string(dpiValue) + "dpi.png"));
    ASSERT_FALSE(picture.isNull());

    // The count's text as the window's font measures it here, at the same resolution.
    const QString count =
        QString::fromStdU16String(getMessage(*findMessageTable(u"german"), u"history_total")) + QStringLiteral("10000");
    const int textEnd =
        dpi.scaleX(12) + QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).horizontalAdvance(count);
    ASSERT_GT(textEnd, dpi.scaleX(12 + 160)) << "the text must be wider than the table's place to show anything";
    const int inkEnd = countInkEnd(picture, dpi);
    EXPECT_GE(inkEnd, textEnd - dpi.scaleX(4)) << "the count ends early: cut at its place";
    EXPECT_LE(inkEnd, textEnd + dpi.scaleX(2));
}
