/*
 * Runs the program's main window in process over a fax history that the fixture owns, and checks
 * what a user would see of it. A test first puts jobs into that history, then builds the window
 * with makeFrame() or loadedFrame(), then acts on it through commands, key clicks or a selection.
 * The small accessors look their widget up in the current frame at each call, so they need a frame
 * to exist. Dialogs block inside onCommand(), so whenModalOpens() has to arrange the answer before
 * the command is given.
 */
#include "platform/help/HtmlHelp.h"
#include "source/FaxHistory.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/widgets/ModalAnswer.h"
#include "tests/widgets/ViewerHistory.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/MainFrameLayout.h"
#include "viewer/widgets/EditBox.h"
#include "viewer/widgets/FaxHistoryDetailDialog.h"
#include "viewer/widgets/JobListView.h"
#include "viewer/widgets/MainFrame.h"
#include "viewer/widgets/StaticText.h"
#include "viewer/widgets/WindowSizing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Flattens a menu into one list, a separator as "-", so that a single comparison checks items,
// order and grouping. The texts keep their ampersands.
QStringList texts(const QMenu &menu) {
    QStringList all;
    for (const QAction *action : menu.actions())
        all << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return all;
}

// The frame is a plain heap object behind a QPointer, which does not own it; TearDown deletes it
// before the view data and history it was built over go with the fixture's members.
class MainWindowTest : public ::testing::Test {
protected:
    // Deleting null is harmless, so this also serves a test that was skipped before it made a
    // window.
    void TearDown() override { delete frame.data(); }

    // A main window over the history, created as the start-up creates it: not yet loaded.
    MainFrame &makeFrame() {
        std::shared_ptr<FaxHistoryStorage> storage = FaxHistoryStorage::create(history.printer);
        viewData = std::make_shared<FaxHistoryViewData>(history.printer,
                                                        std::make_shared<FaxHistory>(history.printer, storage));
        // Assigning here drops the pointer to an earlier frame without deleting it, so a test that
        // builds a second window has to delete the first itself.
        frame = new MainFrame(viewData);
        return *frame;
    }
    MainFrame &loadedFrame() {
        MainFrame &made = makeFrame();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(made.create());
        // create() leaves the first refresh posted as an event; handling it here means the rows
        // are there when the caller gets the frame.
        QCoreApplication::processEvents();
        return made;
    }
    // Positions count from 0 along the menu bar: 0 is Log, 1 Document, 2 View and 3 Help.
    QMenu &menu(int position) { return *frame->menuBar()->actions().at(position)->menu(); }
    JobListView &list() { return *frame->findChild<JobListView *>(); }
    EditBox &searchBox() { return *frame->findChild<EditBox *>(); }
    QComboBox &searchColumn() { return *frame->findChild<QComboBox *>(); }
    // Relies on the order of the frame's StaticText children: the count is the first, the search
    // label the second.
    QString countText() { return frame->findChildren<StaticText *>().at(0)->text(); }
    int rows() { return list().model()->rowCount(); }
    // Replaces any earlier selection, and widens the one index in column 0 to its whole row.
    void select(int row) {
        list().selectionModel()->select(list().model()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Needed before tests of focus or mnemonics, since Qt gives keyboard focus and shortcuts to
    // the active window. A failed assertion leaves this helper but not the test that called it.
    void showActive() {
        frame->show();
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }

    // Declared first and therefore destroyed last, after the view data that was built over its
    // printer.
    ViewerHistory history;
    std::shared_ptr<FaxHistoryViewData> viewData;
    // Turns null by itself when the window is deleted, so TearDown cannot delete it twice.
    QPointer<MainFrame> frame;
};

TEST_F(MainWindowTest, MenuTextsComeFromTheCatalogWithTheirMnemonics) {
    loadedFrame();
    QStringList bar;
    for (const QAction *action : frame->menuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, QStringList({"&Log", "&Document", "&View", "&Help"}));
    // The Log menu is left out of these comparisons because its items depend on who runs the test;
    // the administrator test covers it.
    EXPECT_EQ(texts(menu(1)), QStringList({"&Detailed Information", "&Sent Image"}));
    EXPECT_EQ(texts(menu(2)), QStringList({"&Refresh"}));
    EXPECT_EQ(texts(menu(3)), QStringList({"&Help"}));
    EXPECT_EQ(frame->windowTitle(), "Corvane");
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The mask holds both bits, so the check fails if either button is offered.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    showActive();
    // Alt+L is the mnemonic in "&Log", so this shows that the ampersand works as a key and is not
    // just part of the text.
    QTest::keyClick(frame, Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu(0).isVisible(); }, 2000));
    menu(0).close();
}

// The Log items that change or export the history are there for administrators and absent for everyone else, as
// the administrator rule decides for the process's effective user and groups.
TEST_F(MainWindowTest, AdministratorItemsAreAbsentForOtherUsers) {
    // Switching the effective user to nobody and back again takes root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as nobody for a moment";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QStringList all{"&Condition to Save Logs", "&Delete All Logs", "&Export", "-", "E&xit"};
    // nobody reads the machine's settings in the test's root.
    ASSERT_EQ(::chmod(history.root().path().c_str(), 0755), 0);
    const std::vector<std::string> defaults{"sudo", "wheel"};
    const struct {
        bool asNobody;
        std::vector<std::string> adminGroups;
        const char *environment;
        QStringList log;
    } cases[] = {
        {false, defaults, nullptr, all},
        {true, defaults, nullptr, {"E&xit"}},
        // The process still has root's group, which the machine's settings name.
        {true, {"root"}, nullptr, all},
        // The caller's environment names no administrators.
        {true, defaults, "root", {"E&xit"}},
    };
    for (const auto &c : cases) {
        // Written before the frame is made, so that each case's window is created under its own
        // groups.
        history.root().writeAccessSettings("root", c.adminGroups);
        if (c.environment)
            ::setenv("VR500_ADMIN_GROUPS", c.environment, 1);
        // Null on the first pass; later it removes the window of the case before.
        delete frame.data();
        makeFrame();
        // Just create() runs as nobody, as that is where the menu's items are decided; the history
        // is opened by makeFrame() while still root. Only the effective user changes, so the
        // process may take root back afterwards.
        ASSERT_EQ(::seteuid(c.asNobody ? nobody->pw_uid : 0), 0);
        const bool created = frame->create();
        ASSERT_EQ(::seteuid(0), 0);
        ::unsetenv("VR500_ADMIN_GROUPS");
        // Checked after root and the environment are restored, so a failure here does not leave
        // the following tests running as nobody.
        ASSERT_TRUE(created);
        EXPECT_EQ(texts(menu(0)), c.log) << c.asNobody << " " << c.adminGroups.size() << " "
                                         << (c.environment ? c.environment : "");
        // The full menu has five entries, counting the separator, against one for other users, so
        // a size of 5 marks the administrator cases. An absent item has a null action.
        EXPECT_EQ(frame->commandAction(MainFrame::optionCommand) != nullptr, c.log.size() == 5);
        EXPECT_EQ(frame->commandAction(MainFrame::deleteHistoryCommand) != nullptr, c.log.size() == 5);
    }
}

// The table's 96-dpi numbers scaled by the screen's resolution (QT_FONT_DPI runs it at 192 too), with the widths the
// labels' texts measure (the count with five digits).
TEST_F(MainWindowTest, ControlsStandWhereTheLayoutTablePutsThem) {
    loadedFrame();
    frame->show();
    StaticText &count = *frame->findChildren<StaticText *>().at(0);
    StaticText &label = *frame->findChildren<StaticText *>().at(1);
    // The expected places come from a second layout built from the same inputs, so this test shows
    // that the window applies the table, not that the table's numbers are right.
    const MainFrameLayout layout(screenDPI(frame),
                                 {textWidth(count, "Total Number of Logs: 00000"), textWidth(label, "Search Item")});
    const PixelSize initial = layout.initialClientSize();
    QWidget &client = *frame->centralWidget();
    // Measured on the central widget, because the frame's own size also includes the menu bar.
    EXPECT_EQ(client.size(), QSize(initial.width, initial.height));
    const auto expectAt = [&](QWidget &widget, MainFrameLayout::Control control) {
        // Uses the client's size at the moment of the call, so the same check holds after every
        // resize.
        const PixelRect place = layout.place(control, {client.width(), client.height()});
        EXPECT_EQ(widget.geometry(), QRect(place.x, place.y, place.width, place.height)) << control;
    };
    // The first pass checks the opening size, the second a window 300 pixels wider and higher.
    for (int grow : {0, 300}) {
        frame->resize(frame->width() + grow, frame->height() + grow);
        expectAt(searchBox(), MainFrameLayout::SearchBox);
        expectAt(searchColumn(), MainFrameLayout::SearchColumn);
        expectAt(list(), MainFrameLayout::JobListView);
        expectAt(*frame->findChildren<StaticText *>().at(0), MainFrameLayout::HistoryCount);
        expectAt(*frame->findChildren<StaticText *>().at(1), MainFrameLayout::SearchConditionText);
    }
    // Far below the minimum, so the window has to stop at its smallest client size instead of
    // following the request.
    frame->resize(10, 10);
    const PixelSize minimum = layout.minimumClientSize();
    EXPECT_EQ(client.size(), QSize(minimum.width, minimum.height));
    expectAt(count, MainFrameLayout::HistoryCount);
    expectAt(label, MainFrameLayout::SearchConditionText);
    // The count stays whole at the smallest size; the search label gives way.
    EXPECT_EQ(count.text(), "Total Number of Logs: 0");
    // Together with the next check this keeps the label between the count and the column choice;
    // touching is allowed, overlapping is not.
    EXPECT_LE(label.x() + label.width(), searchColumn().x());
    EXPECT_GE(label.x(), count.x() + count.width());
}

TEST_F(MainWindowTest, TheListIsEmptyWhenShownAndFilledByThePostedRefresh) {
    history.addJobs(3);
    // Not loadedFrame(), which would already have handled the posted refresh.
    MainFrame &made = makeFrame();
    ASSERT_TRUE(made.create());
    made.show();
    // No event loop has been run by the test since create(), so the refresh is still waiting.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(countText(), "Total Number of Logs: 0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, 5000));
    EXPECT_EQ(countText(), "Total Number of Logs: 3");
}

TEST_F(MainWindowTest, TheSearchFiltersAtEveryKeystrokeAndKeepsItsTextForAnotherColumn) {
    history.addJobs(3); // sent 2026/02/02, 2026/03/03 and 2026/04/04
    loadedFrame();
    QStringList counts;
    for (const char c : std::string("2026/03")) {
        QTest::keyClick(&searchBox(), c);
        // Keeps the part after the last space: "Total Number of Logs: 3" gives "3".
        counts << countText().section(' ', -1);
    }
    // "2" up to "2026/0" fit all three dates, so the count stays 3 for six keys; the seventh makes
    // "2026/03", which fits only 2026/03/03.
    EXPECT_EQ(counts, QStringList({"3", "3", "3", "3", "3", "3", "1"}));
    EXPECT_EQ(rows(), 1);
    // The kept text is applied to the new column at once, and no destination matches a date, hence
    // the count of 0.
    searchColumn().setCurrentIndex(1); // destination
    EXPECT_EQ(searchBox().text(), "2026/03");
    EXPECT_EQ(countText(), "Total Number of Logs: 0");
    // Text set by the program filters as typed text does.
    searchBox().setText("5555-00002");
    EXPECT_EQ(rows(), 1);
    // An empty search text brings every row back.
    searchBox().clear();
    EXPECT_EQ(countText(), "Total Number of Logs: 3");
}

TEST_F(MainWindowTest, TabGoesFromTheListToTheColumnChoiceToTheSearchBox) {
    loadedFrame();
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), &list());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &searchColumn());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &searchBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The third Tab closes the circle, so no other widget takes part in the tab order.
    EXPECT_EQ(QApplication::focusWidget(), &list());
}

// Enabled by the selected job when the drop-down opens, in the menu bar or as the list's context menu.
TEST_F(MainWindowTest, DocumentItemsFollowTheSelectedJob) {
    JobInfo withImage = ViewerHistory::makeJob("A1", "2026/05/05 10:00:00");
    withImage.jobinfo["sendimagefilename"] = "A1.tif";
    history.addJob(withImage);
    history.addJob(ViewerHistory::makeJob("B2", "2026/04/04 10:00:00"));
    loadedFrame();
    QAction &detail = *frame->commandAction(MainFrame::detailCommand);
    QAction &image = *frame->commandAction(MainFrame::showImageCommand);
    const auto opened = [&] {
        // The signal stands in for opening the drop-down, which is when the items are brought up
        // to date; without it they would keep the state of the previous selection.
        emit menu(1).aboutToShow();
        return std::make_pair(detail.isEnabled(), image.isEnabled());
    };
    EXPECT_EQ(opened(), std::make_pair(false, false));
    select(1); // B2, newest first
    EXPECT_EQ(opened(), std::make_pair(true, false));
    // A1 has the later date and so stands in row 0; it is the job with an image file name, which
    // enables the second item too.
    select(0);
    EXPECT_EQ(opened(), std::make_pair(true, true));
}

TEST_F(MainWindowTest, DeleteAllAsksWithNoAsTheDefaultAnswer) {
    history.addJobs(3);
    loadedFrame();
    const std::string database = testsupport::historyDatabasePath(history.printer);
    QString question;
    whenModalOpens([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        // Copied out while the box is open, to be compared once the command has returned.
        question = box->windowTitle() + "|" + box->text();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        // Return presses the default button, so this answers No the way a hasty user would.
        QTest::keyClick(box, Qt::Key_Return);
    });
    frame->onCommand(MainFrame::deleteHistoryCommand);
    EXPECT_EQ(question, "Confirm|Is it OK to delete all the logs?");
    EXPECT_EQ(rows(), 3);
    // Asks the database itself, as the rows on screen alone would not show whether the stored jobs
    // survived.
    EXPECT_EQ(testsupport::querySql(database, "SELECT count(*) FROM jobHistory;")[0][0], "3");

    whenModalOpens([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
    frame->onCommand(MainFrame::deleteHistoryCommand);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(countText(), "Total Number of Logs: 0");
    EXPECT_EQ(testsupport::querySql(database, "SELECT count(*) FROM jobHistory;")[0][0], "0");
}

// A history that cannot be read (another program broke it, or holds its write lock beyond the wait) is not an empty
// one: the refresh and a refused Delete All keep the rows and the count they showed.
TEST_F(MainWindowTest, ARefreshOrDeleteAllThatCannotReadTheHistoryKeepsTheRows) {
    history.addJobs(3);
    loadedFrame();
    ASSERT_EQ(rows(), 3);
    // Done after the window has loaded, so there are three good rows to keep when the next read
    // fails.
    testsupport::execSql(testsupport::historyDatabasePath(history.printer), "DROP TABLE Destination;");
    frame->onCommand(MainFrame::refreshCommand);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(countText(), "Total Number of Logs: 3");
    // Answering Yes makes sure the deletion is really attempted and the rows are not kept merely
    // because it was declined.
    whenModalOpens([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
    frame->onCommand(MainFrame::deleteHistoryCommand);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(countText(), "Total Number of Logs: 3");
}

TEST_F(MainWindowTest, DetailOpensForTheSelectedJobOnly) {
    history.addJobs(2);
    loadedFrame();
    bool opened = false;
    // No answer is arranged for this call, so a dialog opened by mistake would find nobody to
    // close it.
    frame->onCommand(MainFrame::detailCommand); // nothing selected: no dialog
    select(0);
    whenModalOpens([&](QWidget *modal) {
        opened = qobject_cast<FaxHistoryDetailDialog *>(modal) != nullptr;
        EXPECT_EQ(modal->windowTitle(), "Detailed Information");
        modal->close();
    });
    frame->onCommand(MainFrame::detailCommand);
    // The checks in the callback run only if a dialog appears; this one fails when none did.
    EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, ExportWritesTheCsvIntoTheChosenFolder) {
    history.addJobs(2);
    loadedFrame();
    testsupport::TempDir target;
    // A different folder from the target, so the place where the picker starts cannot be confused
    // with the one chosen.
    testsupport::TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path()));
    whenModalOpens([&](QWidget *modal) {
        auto *picker = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(picker, nullptr);
        // The header and size checks below look into Qt's own dialog widgets, which a native
        // dialog would not provide.
        EXPECT_TRUE(picker->testOption(QFileDialog::DontUseNativeDialog));
        // The user's home folder, not the working folder.
        EXPECT_EQ(picker->directory().absolutePath(), QDir(QString::fromStdString(home.path())).absolutePath());
        // Its column headings as wide as their texts at any resolution.
        for (const QHeaderView *header : picker->findChildren<QHeaderView *>())
            for (int i = 0; i < header->count(); ++i)
                EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
        // Room for its lists at any resolution (the suite runs at 96 and 192 dpi): 600 x 400 at 96 dpi, scaled.
        const DPI dpi = screenDPI(picker);
        EXPECT_GE(picker->width(), dpi.scaleX(600));
        EXPECT_GE(picker->height(), dpi.scaleY(400));
        picker->setDirectory(QString::fromStdString(target.path()));
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's version still runs.
        static_cast<QDialog *>(picker)->accept();
    });
    frame->onCommand(MainFrame::backupHistoryCommand);
    qputenv("HOME", oldHome);
    const std::string csv = testsupport::readWholeFile(target.path() + "/FaxHistory/History.csv");
    // The file starts with the UTF-8 byte order mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    // Two jobs give three line ends: one for each job and one for a further line.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);

    // Cancelled: nothing is written.
    fs::remove_all(target.path() + "/FaxHistory");
    whenModalOpens([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    frame->onCommand(MainFrame::backupHistoryCommand);
    EXPECT_FALSE(fs::exists(target.path() + "/FaxHistory"));

    // Failed (a file stands where the export folder goes): nothing is shown, the window goes on.
    testsupport::writeWholeFile(target.path() + "/FaxHistory", "in the way");
    whenModalOpens([&](QWidget *modal) {
        auto *picker = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(picker, nullptr);
        picker->setDirectory(QString::fromStdString(target.path()));
        static_cast<QDialog *>(picker)->accept();
        // Anything the export showed would be the next modal window; the watch goes with the window.
        auto *watch = new QTimer(frame);
        QObject::connect(watch, &QTimer::timeout, [watch] {
            if (QWidget *shown = QApplication::activeModalWidget()) {
                // Stopped before reporting, so one unexpected window is counted as one failure and
                // not again at every tick.
                watch->stop();
                ADD_FAILURE() << "the failed export showed " << shown->metaObject()->className();
                // Closing it lets the blocked command return, so the test fails instead of
                // hanging.
                shown->close();
            }
        });
        // Started after accept() has closed the picker, so the picker itself is not reported. A
        // modal window runs its own event loop, in which this timer still fires.
        watch->start(10);
    });
    frame->onCommand(MainFrame::backupHistoryCommand);
    // Leaves time for about ten ticks of the watch, to catch a window that appears after the
    // command has returned.
    QTest::qWait(100);
    EXPECT_EQ(testsupport::readWholeFile(target.path() + "/FaxHistory"), "in the way");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The help archive beside a program is named after it: this program's is the built archive under its own name.
void placeHelpArchive() {
    const std::string built = testsupport::binaryPath("../vr500hlp.hlz");
    const std::string own = testsupport::binaryPath("../test_widghlp.hlz");
    if (fs::exists(own))
        return;
    // Copied under a name with the process id and then renamed: a rename within one folder is
    // atomic, so another test process running at the same time sees either no archive or a
    // complete one.
    const std::string copy = own + "." + std::to_string(::getpid());
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
    fs::rename(copy, own);
}

TEST_F(MainWindowTest, F1AnywhereOpensTheHelpTopic) {
    placeHelpArchive();
    // Set before the key is pressed, so that F1 opens the in-process help window that
    // currentHelpWindow() reports below.
    Help::setHelpWindow(platform::htmlHelpDisplayTopic);
    loadedFrame();
    showActive();
    // F1 is pressed in a child control and not on the frame, to show that the key works from
    // wherever the focus is.
    searchBox().setFocus();
    QTest::keyClick(&searchBox(), Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::currentHelpWindow() != nullptr; }, 10000));
    auto *browser = qobject_cast<QTextBrowser *>(platform::currentHelpWindow());
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->source().toString().contains("IDH_FAXHISTORY_DLG.htm"))
        << browser->source().toString().toStdString();
    // Closed here because TearDown deletes just the main frame.
    platform::currentHelpWindow()->close();
}

} // namespace
