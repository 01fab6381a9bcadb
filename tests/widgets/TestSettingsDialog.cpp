/*
 * Drives the dialog that chooses how many jobs are kept and whether images are kept with them,
 * against a real printer, job database and option tool recorder. The fixture stores a known start
 * (three jobs, 500, log only) and shows a dialog on it; tests then change the widgets and click a
 * button. Results are read from outside the dialog: what the recorder wrote, the options stored
 * for the printer, the rows left in the database and the commands that reached the host. A
 * confirmation box blocks the click that opens it, so its answer must be arranged before OK is
 * clicked.
 */
#include "common/StringUtility.h"
#include "common/TraceLog.h"
#include "platform/help/HtmlHelp.h"
#include "source/CommandLine.h"
#include "source/FaxHistoryOption.h"
#include "tests/FaxPrinter.h"
#include "tests/widgets/ViewerHistory.h"
#include "tests/widgets/ViewerHost.h"
#include "viewer/FaxHistorySettingsLayout.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/widgets/CommandEvent.h"
#include "viewer/widgets/FaxHistorySettingsDialog.h"
#include "viewer/widgets/WindowSizing.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// Answers the next message box; the timer goes with the test when none opens.
QTimer *whenModalOpens(std::function<void(QWidget *)> answer) {
    // The box runs its own event loop inside the click that opens it, so the answer has to come
    // from a timer polling every 10 ms.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (qobject_cast<QMessageBox *>(modal)) {
            // Stopped before answering, so that events handled during the answer cannot answer a
            // second time; deleteLater because the timer is still emitting its own signal here.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
    return timer;
}

// The option tool is the recorder placed beside the test program; as root it runs without the elevation prompt.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from here with the dialog still null; the test body does not run, but
        // TearDown does.
        if (::geteuid() != 0)
            GTEST_SKIP() << "others start the option tool through the elevation prompt";
        record = records.path() + "/record";
        ::setenv("VR500_RECORD", record.c_str(), 1);
        // Three jobs decide which choices count as fewer: 0 is below them, 50 and above are not.
        history.addJobs(3);
        testsupport::setSaveOptions(history.printer, "500", "history");
        viewData = history.load();
        host = std::make_unique<ViewerHost>(viewData);
        // Built last, from the stored options and the loaded data. As the last member it is also
        // destroyed first, while its host and data still exist.
        dialog = std::make_unique<FaxHistorySettingsDialog>(viewData, host.get());
        dialog->show();
    }
    void TearDown() override {
        // The environment belongs to the whole process: an exit code or a delay left set would
        // reach the tool started by a later test.
        for (const char *name : {"VR500_RECORD", "VR500_RECORDER_EXIT", "VR500_RECORDER_DELAY_MS"})
            ::unsetenv(name);
    }

    // Matches the whole label exactly. A missing button throws, which fails that test alone
    // instead of ending the program on a null pointer.
    QPushButton &button(const QString &text) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return *b;
        throw std::runtime_error("no button " + text.toStdString());
    }
    QComboBox &numberBox() { return *dialog->findChild<QComboBox *>(); }
    // Index 0 is "Log Only" and 1 is "Log and Image", the order in which the dialog holds them as
    // children.
    QRadioButton &radio(int index) { return *dialog->findChildren<QRadioButton *>().at(index); }
    // Empty means that the tool was never started.
    std::string recorded() { return testsupport::readWholeFile(record); }
    // Read afresh for the printer, so it shows what was really stored and not what the dialog
    // displays.
    SaveOption stored() { return FaxHistoryOptionAccess::get(history.printer); }
    std::string jobsKept() {
        return testsupport::querySql(testsupport::historyDatabasePath(history.printer),
                                     "SELECT count(*) FROM jobHistory;")[0][0];
    }
    int refreshes() { return static_cast<int>(std::count(host->commands.begin(), host->commands.end(), 32776)); }

    testsupport::TempDir records;
    std::string record;
    ViewerHistory history;
    std::shared_ptr<FaxHistoryViewData> viewData;
    std::unique_ptr<ViewerHost> host;
    std::unique_ptr<FaxHistorySettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, TextsPlacesAndTheDefaultButton) {
    EXPECT_EQ(dialog->windowTitle(), "Saving Settings of TX Results");
    // Computed for the dialog's own screen resolution, so the expected size and places hold at any
    // DPI.
    const FaxHistorySettingsLayout layout(screenDPI(dialog.get()));
    EXPECT_EQ(dialog->size(), QSize(layout.clientSize().width, layout.clientSize().height));
    QStringList items;
    for (int i = 0; i < numberBox().count(); ++i)
        items << numberBox().itemText(i);
    // The other tests pick by position in this list: 0 is Nothing, 1 is 50, 2 is 100, 4 is 500.
    EXPECT_EQ(items, QStringList({"Nothing", "Latest 50", "Latest 100", "Latest 200", "Latest 500", "Latest 1000",
                                  "Latest 10000"}));
    EXPECT_EQ(dialog->findChild<QGroupBox *>()->title(), "Contents to Save");
    EXPECT_EQ(radio(0).text(), "Log Only");
    EXPECT_EQ(radio(1).text(), "Log and Image");
    const PixelRect ok = layout.place(FaxHistorySettingsLayout::OkButton);
    EXPECT_EQ(button("OK").geometry(), QRect(ok.x, ok.y, ok.width, ok.height));
    EXPECT_FALSE(button("OK").icon().isNull()); // the elevation shield
    EXPECT_TRUE(button("Cancel").isDefault());
    EXPECT_FALSE(button("Help").isDefault());
}

TEST_F(SettingsDialogTest, OpensWithTheStoredChoices) {
    // The last two numbers are the expected list index and radio button. "HistoryAndImage" expects
    // button 0, because the stored word is compared with its case.
    const struct {
        const char *savenum;
        const char *savecontents;
        int number;
        int contents;
    } cases[] = {
        {"500", "history", 4, 0},
        {"50", "historyandimage", 1, 1},
        {"10000", "HistoryAndImage", 6, 0},
        {"123", "historyandimage", 4, 1}, // not a choice: 500
        {"0", "", 0, 0},
    };
    for (const auto &c : cases) {
        testsupport::setSaveOptions(history.printer, c.savenum, c.savecontents);
        // The view data was loaded before these options were written, so a new dialog has to read
        // them itself.
        FaxHistorySettingsDialog opened(viewData, host.get());
        opened.show();
        EXPECT_EQ(opened.findChild<QComboBox *>()->currentIndex(), c.number) << c.savenum;
        EXPECT_TRUE(opened.findChildren<QRadioButton *>().at(c.contents)->isChecked()) << c.savecontents;
    }
}

// The two contents choices are one group: Tab reaches the checked one only, and the arrow keys move the choice.
TEST_F(SettingsDialogTest, TabReachesTheCheckedChoiceAndArrowsMoveIt) {
    // Both start states are run, and 1 - stored is the other choice. With 1 stored, Left moves to
    // 0 and Down back to 1; with 0 stored, Right moves to 1 and Up back to 0.
    for (const int stored : {1, 0}) {
        testsupport::setSaveOptions(history.printer, "500", stored == 1 ? "historyandimage" : "history");
        FaxHistorySettingsDialog opened(viewData, host.get());
        opened.show();
        QApplication::setActiveWindow(&opened);
        // Focus moves by key only in the active window, and the fixture's own dialog is open as
        // well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
        const auto choice = [&](int index) { return opened.findChildren<QRadioButton *>().at(index); };
        QComboBox *number = opened.findChild<QComboBox *>();
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), choice(stored)) << stored;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // One Tab leaves the group for a push button; landing on the other radio button would mean
        // that both are tab stops.
        EXPECT_EQ(QApplication::focusWidget()->metaObject()->className(), std::string("QPushButton")) << stored;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), choice(stored)) << stored;

        const Qt::Key toOther = stored == 1 ? Qt::Key_Left : Qt::Key_Right;
        QTest::keyClick(QApplication::focusWidget(), toOther);
        EXPECT_TRUE(choice(1 - stored)->isChecked()) << stored;
        EXPECT_EQ(QApplication::focusWidget(), choice(1 - stored)) << stored;
        QTest::keyClick(QApplication::focusWidget(), stored == 1 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_TRUE(choice(stored)->isChecked()) << stored;
        // Tab from the choice before it now lands on the new checked one.
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), choice(stored)) << stored;
    }
}

TEST_F(SettingsDialogTest, OkWithoutAChangeStartsNoTool) {
    // The widgets still show the stored 500 and log only, so there is nothing to write, yet the
    // dialog closes as accepted.
    button("OK").click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(recorded(), "");
}

TEST_F(SettingsDialogTest, EnterWithTheFocusOnTheChoiceClosesWithoutStoring) {
    numberBox().setCurrentIndex(1);
    QApplication::setActiveWindow(dialog.get());
    numberBox().setFocus();
    // Return in the combo box reaches the default button, which is Cancel, so the 50 just picked
    // is dropped.
    QTest::keyClick(&numberBox(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(recorded(), "");
}

// At or above the jobs held: stored through the tool without a question and without pruning.
TEST_F(SettingsDialogTest, ANumberNotBelowTheJobsHeldIsStoredWithoutAsking) {
    numberBox().setCurrentIndex(1); // 50, three jobs held
    radio(1).setChecked(true);
    bool asked = false;
    std::unique_ptr<QTimer> watch(whenModalOpens([&](QWidget *box) {
        asked = true;
        // Should a box open after all, No closes it, so the test fails on the flag instead of
        // blocking in the click.
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
    }));
    button("OK").click();
    EXPECT_FALSE(asked);
    SaveOption expected;
    expected.savenum = 50;
    expected.savecontents = "historyandimage";
    // Comparing the whole record, one JSON line, also shows that the tool ran just once.
    EXPECT_EQ(recorded(), FaxHistoryOptionAccess::toJson(history.printer, expected) + "\n");
    EXPECT_EQ(stored().savenum, 50);
    EXPECT_EQ(stored().savecontents, "historyandimage");
    EXPECT_EQ(jobsKept(), "3");
    EXPECT_EQ(refreshes(), 0);
}

TEST_F(SettingsDialogTest, FewerThanTheJobsHeldAsksAndNoStoresNothing) {
    numberBox().setCurrentIndex(0);
    QString question;
    whenModalOpens([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        question = box->windowTitle();
        // No is the default, so a hasty Return keeps the jobs.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        QTest::keyClick(box, Qt::Key_Return);
    });
    button("OK").click();
    EXPECT_EQ(question, "Confirm");
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(stored().savenum, 500);
    // Answering No still closes the dialog as accepted; the result alone does not tell whether
    // anything was stored.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(SettingsDialogTest, FewerConfirmedIsStoredThenPrunedAndTheListRefreshed) {
    numberBox().setCurrentIndex(0);
    whenModalOpens([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
    button("OK").click();
    // The number travels as a JSON string, hence the quotes around 0.
    EXPECT_NE(recorded().find("\"savenum\" : \"0\""), std::string::npos) << recorded();
    EXPECT_EQ(stored().savenum, 0);
    // Keeping 0 prunes all three jobs, and the host is told once to refresh.
    EXPECT_EQ(jobsKept(), "0");
    EXPECT_EQ(refreshes(), 1);
}

// A refused prompt or a failed tool stores nothing: the old options are read back and nothing is pruned.
TEST_F(SettingsDialogTest, ARefusedToolLeavesTheOldOptions) {
    ::setenv("VR500_RECORDER_EXIT", "126", 1);
    registerTraceProvider();
    testsupport::TraceSessionProcess session(TRACE_LEVEL_ERROR, TRACE_FLAG_1);
    ASSERT_TRUE(session.waitStarted());
    // The session turns the level on in this process a little after it starts; an error traced
    // before that would not be recorded.
    ASSERT_TRUE(testsupport::waitUntil([] { return traceEnabled(TRACE_LEVEL_ERROR, TRACE_FLAG_1); }));
    numberBox().setCurrentIndex(0);
    whenModalOpens([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
    button("OK").click();
    // The tool was started, so the old options survive because of its exit code and not because
    // the call was left out.
    EXPECT_NE(recorded(), "");
    EXPECT_EQ(stored().savenum, 500);
    EXPECT_EQ(jobsKept(), "3");
    EXPECT_EQ(refreshes(), 0);
    // Nothing is shown, but the trace says why nothing was stored.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return session.output().find("The option tool ended with exit code 126.") != std::string::npos;
    })) << session.output();
    session.stop();
    unregisterTraceProvider();
}

// While the tool runs the dialog goes on painting, but a click or a key does nothing.
TEST_F(SettingsDialogTest, WhileTheToolRunsTheDialogTakesNoInput) {
    ::setenv("VR500_RECORDER_DELAY_MS", "800", 1);
    // 100 is not below the three jobs, so no question comes between the click and the tool.
    numberBox().setCurrentIndex(2);
    bool waited = false;
    bool stillOpen = false;
    // Queued before the click, which returns only when the tool has ended; 300 ms falls well
    // inside the tool's 800.
    QTimer::singleShot(300, [&] {
        waited = dialog->isWaitingForOptionTool();
        QTest::mouseClick(&button("Cancel"), Qt::LeftButton);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->close();
        // Taken here, while the tool runs, because the dialog has closed by the time the click
        // returns.
        stillOpen = dialog->isVisible();
        dialog->update();
    });
    button("OK").click();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(stillOpen);
    // Accepted, although Cancel, Escape and close were all tried: they were discarded, not kept
    // for later.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(stored().savenum, 100);
}

} // namespace

namespace {

TEST_F(SettingsDialogTest, HelpAndF1OpenTheSettingsTopicOwnedByTheDialog) {
    // The English help file of the archive the build makes, where the user's help is kept.
    ASSERT_FALSE(
        Help().extractFile(u"english", fromUtf8(VR500_BINARY_DIR "/vr500hlp.hlz"), Help::getUserHelpDir()).empty());
    // Returns the page shown, with " unowned" appended when the parent is not the dialog, so that
    // the EndsWith checks fail on a wrong owner too.
    const auto opened = [&] {
        auto *browser = qobject_cast<QTextBrowser *>(platform::currentHelpWindow());
        if (!browser)
            return QString("no help window");
        const QString shown =
            browser->source().toString() + (browser->parentWidget() == dialog.get() ? "" : " unowned");
        // Deleted so that the next call can only find a window opened since; the text was taken
        // from it before.
        delete browser;
        return shown;
    };
    // F1 reaches the dialog's shortcut while it is the active window.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    numberBox().setFocus();
    QTest::keyClick(&numberBox(), Qt::Key_F1);
    EXPECT_THAT(opened().toStdString(), testing::EndsWith("IDH_SAVESETTINGS_DLG.htm"));
    QTest::mouseClick(&button("Help"), Qt::LeftButton);
    EXPECT_THAT(opened().toStdString(), testing::EndsWith("IDH_SAVESETTINGS_DLG.htm"));
    EXPECT_EQ(recorded(), "");
}

} // namespace
