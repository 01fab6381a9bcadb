/*
 * Runs the fax history detail dialog on screen with made-up jobs and reads back what a user would
 * see. Each test builds or alters a JobInfo, opens a dialog on the fixture's view data and finds
 * the controls by type or by their position among the buttons. The tests cover the texts and
 * columns of both lists, the layout before and after resizing, keyboard order, the ways to close
 * the dialog, and help. Sizes are compared after scaling by the DPI of the screen the tests run
 * on, so they hold at any resolution.
 */
#include "common/StringUtility.h"
#include "platform/help/HtmlHelp.h"
#include "tests/widgets/ViewerHistory.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/Help.h"
#include "viewer/widgets/DetailJobDestinationList.h"
#include "viewer/widgets/DetailJobInfoList.h"
#include "viewer/widgets/FaxHistoryDetailDialog.h"
#include "viewer/widgets/WindowSizing.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Adds to the shared sample job the fields this dialog needs: a cover sheet flag, an image name
// that enables the image button, and a Windows login name. The second destination uses another
// line type and its own contact and company, so a test can tell the two rows apart.
JobInfo detailJob() {
    JobInfo job = ViewerHistory::makeJob("D1", "2026/05/06 07:08:09", "success");
    job.jobinfo["coverletterprint"] = "on";
    job.jobinfo["sendimagefilename"] = "D1.tif";
    job.jobinfo["windowslogonusername"] = "alice";
    job.destinations.push_back(
        {{"destination", "06-1234"}, {"linetype", "sip"}, {"to_contact", "Second"}, {"to_company", "Other"}});
    return job;
}

// A fresh history and view data are set up for each test, since GoogleTest builds a new fixture
// object every time. Tests change their own copy of the job before passing it to open().
class DetailDialogTest : public ::testing::Test {
protected:
    void SetUp() override { viewData = history.load(); }

    // The dialog shown (as it is run) for the job.
    std::unique_ptr<FaxHistoryDetailDialog> open(const JobInfo &job) {
        // The job is set before the dialog is shown, and the wait for exposure lets the window
        // system finish its first layout, so sizes and pixels read afterwards are those on screen.
        auto dialog = std::make_unique<FaxHistoryDetailDialog>(viewData);
        dialog->setJobInfo(job);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Looks a control up by its type alone, which is enough while the dialog holds one of each
    // list and one label. A second QLabel in the dialog could make child<QLabel> return something
    // other than the destination count.
    template <typename Control> Control &child(FaxHistoryDetailDialog &dialog) {
        auto *found = dialog.findChild<Control *>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // The index follows the order in which the buttons became children of the dialog: 0 is the
    // image button, 1 OK and 2 Help. Creating them in another order would silently redirect the
    // tests that use these numbers.
    QPushButton &button(FaxHistoryDetailDialog &dialog, int index) {
        return *dialog.findChildren<QPushButton *>().at(index);
    }

    ViewerHistory history;
    std::shared_ptr<FaxHistoryViewData> viewData;
    // Measured on a temporary widget before any dialog exists, so expected sizes do not come from
    // the dialog being tested. Creating a QWidget needs a running QApplication, so one must exist
    // before the fixture is built.
    const DPI dpi = [] {
        QWidget probe;
        return screenDPI(&probe);
    }();
};

// Row order is part of the check, because rows are compared by index. Stored words are translated
// on the way: "on" shows as ON and "success" as Completed. The seventh row is empty in both
// columns and separates the fax data from the document and user data.
TEST_F(DetailDialogTest, TheInformationListShowsElevenRowsWithCatalogTextsAndABlankSeventh) {
    auto dialog = open(detailJob());
    QTreeWidget &list = child<DetailJobInfoList>(*dialog);
    EXPECT_TRUE(list.isHeaderHidden());
    const std::vector<std::pair<QString, QString>> rows = {
        {"Date/Time", "2026/05/06 07:08:09"},
        {"Original Document File Name", "report-D1.pdf"},
        {"Number of Pages", "3"},
        {"Cover Sheet", "ON"},
        {"Status (Outline)", "Completed"},
        {"Status (Details)", "Fax TX Completed"},
        {"", ""},
        {"Document Number", "0042"},
        {"User ID", "u1"},
        {"Windows Login Name", "alice"},
        {"Device IP Address", "127.0.0.1"},
    };
    // Stops the test on a wrong count, because topLevelItem() returns null for a row that is not
    // there.
    ASSERT_EQ(list.topLevelItemCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(list.topLevelItem(i)->text(0), rows[i].first) << i;
        EXPECT_EQ(list.topLevelItem(i)->text(1), rows[i].second) << i;
    }
    // Unscaled title column; the data column 10 pixels wider than its contents.
    EXPECT_EQ(list.columnWidth(0), 200);
    // The cast is needed to call sizeHintForColumn, which is public in QAbstractItemView but
    // protected in QTreeView.
    EXPECT_EQ(list.columnWidth(1), static_cast<QAbstractItemView &>(list).sizeHintForColumn(1) + 10);
}

// Covers an unknown word as well as two missing keys. The value cell is empty in each case, but
// the row and its title remain, so the rows below keep their indexes.
TEST_F(DetailDialogTest, StoredWordsWithoutACatalogTextShowEmpty) {
    JobInfo job = detailJob();
    job.jobinfo["status"] = "no such word";
    job.jobinfo.erase("statusdetail");
    job.jobinfo.erase("ipaddress");
    auto dialog = open(job);
    QTreeWidget &list = child<DetailJobInfoList>(*dialog);
    EXPECT_EQ(list.topLevelItem(4)->text(1), "");
    EXPECT_EQ(list.topLevelItem(5)->text(1), "");
    EXPECT_EQ(list.topLevelItem(10)->text(1), "");
    EXPECT_EQ(list.topLevelItem(10)->text(0), "Device IP Address");
}

// A value in a legacy code page shows its other letters, each invalid byte replaced, in both lists.
TEST_F(DetailDialogTest, InvalidBytesShowAsReplacementsAndTheRestAsStored) {
    // 0xE4 and 0xFC are letters in a Latin code page but do not form valid UTF-8 before the ASCII
    // characters that follow. Each must become exactly one U+FFFD, without swallowing the next
    // character or emptying the cell.
    JobInfo job = detailJob();
    job.jobinfo["jobname"] = "Bericht \xE4.pdf";
    job.destinations[0]["to_company"] = "M\xFCller GmbH";
    auto dialog = open(job);
    EXPECT_EQ(child<DetailJobInfoList>(*dialog).topLevelItem(1)->text(1), QString::fromUtf16(u"Bericht \uFFFD.pdf"));
    EXPECT_EQ(child<DetailJobDestinationList>(*dialog).model()->index(0, 3).data().toString(),
              QString::fromUtf16(u"M\uFFFDller GmbH"));
}

TEST_F(DetailDialogTest, TheDestinationListShowsEveryDestinationAndTheCount) {
    auto dialog = open(detailJob());
    DetailJobDestinationList &list = child<DetailJobDestinationList>(*dialog);
    QAbstractItemModel &model = *list.model();
    const QStringList captions = {"Destination", "Line", "Contact Name", "Company Name"};
    ASSERT_EQ(model.columnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The model's columns are logical ones, so these captions stay in the same order even if a
        // user drags a section elsewhere.
        EXPECT_EQ(model.headerData(i, Qt::Horizontal).toString(), captions[i]);
        EXPECT_EQ(list.header()->sectionSize(i), 120) << "not scaled by the dpi";
    }
    EXPECT_EQ(list.header()->minimumSectionSize(), 10);
    EXPECT_TRUE(list.header()->sectionsMovable());
    EXPECT_TRUE(list.header()->isFirstSectionMovable());
    ASSERT_EQ(model.rowCount(), 2);
    // Row 0 is the destination makeJob supplies and row 1 the one detailJob appends, so the list
    // keeps the stored order. The line column shows a catalog text: "sip" becomes "IP-FAX(SIP)".
    EXPECT_EQ(model.index(0, 0).data().toString(), "03-5555-D1");
    EXPECT_EQ(model.index(0, 1).data().toString(), "G3-1");
    EXPECT_EQ(model.index(1, 1).data().toString(), "IP-FAX(SIP)");
    EXPECT_EQ(model.index(1, 2).data().toString(), "Second");
    EXPECT_EQ(model.index(1, 3).data().toString(), "Other");
    EXPECT_EQ(child<QLabel>(*dialog).text(), "Total Number of Destinations: 2");
}

TEST_F(DetailDialogTest, AJobWithoutDestinationsCountsNoneAndKeepsTheCaptions) {
    JobInfo job = detailJob();
    job.destinations.clear();
    auto dialog = open(job);
    DetailJobDestinationList &list = child<DetailJobDestinationList>(*dialog);
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_EQ(list.model()->headerData(3, Qt::Horizontal).toString(), "Company Name");
    EXPECT_EQ(child<QLabel>(*dialog).text(), "Total Number of Destinations: 0");
}

// An empty name and a missing key must both disable the button. The dialog made by open(job)
// inside the expectation lives until the end of that statement, long enough for isEnabled() to be
// read.
TEST_F(DetailDialogTest, TheImageButtonIsDisabledWithoutAnImageName) {
    JobInfo job = detailJob();
    auto withImage = open(job);
    EXPECT_TRUE(button(*withImage, 0).isEnabled());
    EXPECT_EQ(button(*withImage, 0).text(), "Sent Image");
    job.jobinfo["sendimagefilename"] = "";
    EXPECT_FALSE(button(*open(job), 0).isEnabled());
    job.jobinfo.erase("sendimagefilename");
    EXPECT_FALSE(button(*open(job), 0).isEnabled());
}

TEST_F(DetailDialogTest, OpensWithTheScaledClientAreaAsItsMinimumAndItsTexts) {
    auto dialog = open(detailJob());
    const QSize initial(dpi.scaleX(538), dpi.scaleY(487));
    EXPECT_EQ(dialog->size(), initial);
    EXPECT_EQ(dialog->minimumSize(), initial);
    // Literal numbers guard the scaling itself, which the comparisons above would not notice if
    // scaleX were wrong on both sides. They apply only on a 192 DPI screen.
    if (dpi.dpiX == 192) {
        EXPECT_EQ(initial, QSize(1076, 974));
    }
    EXPECT_EQ(dialog->windowTitle(), "Detailed Information");
    EXPECT_EQ(button(*dialog, 1).text(), "OK");
    EXPECT_EQ(button(*dialog, 2).text(), "Help");
    EXPECT_TRUE(button(*dialog, 1).isDefault());
    // A caption, no system menu and so no close button.
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    // The system's window colour behind the controls.
    EXPECT_EQ(dialog->palette().color(QPalette::Window), dialog->palette().color(QPalette::Base));
    // The point (2, 2) lies outside every control, since the topmost starts at y = 8 and the
    // leftmost at x = 30 before scaling. It therefore shows the dialog's own background.
    EXPECT_EQ(QColor(dialog->grab().toImage().pixel(2, 2)), dialog->palette().color(QPalette::Base));
    // A request below the minimum is raised to it, so the dialog cannot become smaller than its
    // opening size.
    dialog->resize(100, 100);
    EXPECT_EQ(dialog->size(), initial);
}

TEST_F(DetailDialogTest, GrowingMovesTheButtonsAndWidensTheListsWhileTheCountLabelStays) {
    auto dialog = open(detailJob());
    QWidget &image = button(*dialog, 0);
    QWidget &info = child<DetailJobInfoList>(*dialog);
    QWidget &destinations = child<DetailJobDestinationList>(*dialog);
    QWidget &count = child<QLabel>(*dialog);
    QWidget &ok = button(*dialog, 1);
    QWidget &help = button(*dialog, 2);
    // Scales each of the four numbers by itself, as the layout does. Scaling the right edge
    // instead of the width could differ by a pixel through rounding.
    auto scaled = [this](int x, int y, int w, int h) {
        return QRect(dpi.scaleX(x), dpi.scaleY(y), dpi.scaleX(w), dpi.scaleY(h));
    };
    EXPECT_EQ(image.geometry(), scaled(342, 8, 166, 23));
    EXPECT_EQ(info.geometry(), scaled(30, 33, 478, 246));
    EXPECT_EQ(destinations.geometry(), scaled(30, 309, 478, 126));
    EXPECT_EQ(count.geometry(), scaled(30, 290, 270, 15));
    EXPECT_EQ(ok.geometry(), scaled(312, 446, 98, 23));
    EXPECT_EQ(help.geometry(), scaled(420, 446, 98, 23));

    // The growth is in real pixels and is added after scaling. At 96 DPI the OK button moves from
    // (312, 446) to (462, 536); at 192 DPI it moves by the same 150 and 90 from its doubled place.
    const int dx = 150, dy = 90;
    dialog->resize(dialog->width() + dx, dialog->height() + dy);
    EXPECT_EQ(image.geometry(), scaled(342, 8, 166, 23).translated(dx, 0));
    EXPECT_EQ(info.geometry(), scaled(30, 33, 478, 246).adjusted(0, 0, dx, 0));
    EXPECT_EQ(destinations.geometry(), scaled(30, 309, 478, 126).adjusted(0, 0, dx, dy));
    EXPECT_EQ(count.geometry(), scaled(30, 290, 270, 15));
    EXPECT_EQ(ok.geometry(), scaled(312, 446, 98, 23).translated(dx, dy));
    EXPECT_EQ(help.geometry(), scaled(420, 446, 98, 23).translated(dx, dy));
}

// Keyboard focus needs an active window, hence activateWindow() first. The image button stands at
// both ends of the array to check that Tab wraps around after Help. Both lists must pass Tab on
// instead of using it to move between their cells.
TEST_F(DetailDialogTest, TabGoesFromTheImageButtonThroughTheListsToOkAndHelp) {
    auto dialog = open(detailJob());
    dialog->activateWindow();
    QWidget *order[] = {&button(*dialog, 0),
                        &child<DetailJobInfoList>(*dialog),
                        &child<DetailJobDestinationList>(*dialog),
                        &button(*dialog, 1),
                        &button(*dialog, 2),
                        &button(*dialog, 0)};
    order[0]->setFocus(Qt::TabFocusReason);
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
}

// Both ways hide the dialog but give different results, Accepted for OK and Rejected for Escape. A
// second dialog is needed because the first one is already closed.
TEST_F(DetailDialogTest, OkAndEscapeCloseTheDialog) {
    auto dialog = open(detailJob());
    QTest::mouseClick(&button(*dialog, 1), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    auto second = open(detailJob());
    QTest::keyClick(second.get(), Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->result(), QDialog::Rejected);
}

TEST_F(DetailDialogTest, HelpAndF1OpenTheDialogsHelpTopicOwnedByTheDialog) {
    // The English help file of the archive the build makes, where the user's help is kept.
    ASSERT_FALSE(
        Help().extractFile(u"english", fromUtf8(VR500_BINARY_DIR "/vr500hlp.hlz"), Help::getUserHelpDir()).empty());
    auto dialog = open(detailJob());
    QTest::mouseClick(&button(*dialog, 2), Qt::LeftButton);
    QWidget *window = platform::currentHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), dialog.get());
    // Kept so that the page F1 opens can be compared with the one from the Help button after this
    // window is gone.
    const QString page = qobject_cast<QTextBrowser *>(window)->toPlainText();
    window->close();
    // Closing only hides the window, so it is deleted to make currentHelpWindow() report none.
    // Otherwise the F1 check below could pass on the window left over from the button.
    delete window;
    ASSERT_EQ(platform::currentHelpWindow(), nullptr);

    // The key goes to a list, not to the dialog, to prove that F1 works while a child control has
    // the focus.
    child<DetailJobInfoList>(*dialog).setFocus();
    QTest::keyClick(&child<DetailJobInfoList>(*dialog), Qt::Key_F1);
    window = platform::currentHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), dialog.get());
    EXPECT_EQ(qobject_cast<QTextBrowser *>(window)->toPlainText(), page);
    // Two empty pages would also compare equal, so the text must not be empty.
    EXPECT_FALSE(page.isEmpty());
    delete window;
}

TEST_F(DetailDialogTest, RunsModallyUntilOk) {
    FaxHistoryDetailDialog dialog(viewData);
    dialog.setJobInfo(detailJob());
    // exec() blocks until the dialog closes, so the checks are queued beforehand and run from its
    // event loop. The final click on OK is what lets exec() return; without it the test would
    // hang.
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.size(), QSize(screenDPI(&dialog).scaleX(538), screenDPI(&dialog).scaleY(487)));
        dialog.findChildren<QPushButton *>().at(1)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

} // namespace
