/*
 * Drives the job list inside a host window with real mouse and key events, then compares the view,
 * the view data behind it and the commands the host received. Each test adds jobs to the history
 * before loading it, builds the host on the loaded data and shows it. Sorting, filtering and
 * selection are therefore checked from the user's action through the view data and back to what is
 * drawn. The helpers at the top read what Qt offers no direct query for, such as the direction of
 * a sort arrow on screen.
 */
#include "tests/widgets/ViewerHistory.h"
#include "tests/widgets/ViewerHost.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/CommandEvent.h"
#include "viewer/widgets/EditBox.h"
#include "viewer/widgets/JobListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QStyleOptionHeader>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// None covers both a section without an arrow and a difference too small to judge.
enum class Arrow { None, Up, Down };

// The direction of the arrow drawn in a header section, told from the pixels that showing the sort indicator
// changes inside the place the style keeps for the arrow: an upward arrow is wide at the bottom.
Arrow arrowIn(QHeaderView &header, int logical) {
    // The indicator is switched off only for the second picture and then put back as it was, so
    // the header is unchanged for the caller.
    const bool shown = header.isSortIndicatorShown();
    const QRect section(header.sectionViewportPosition(logical), 0, header.sectionSize(logical), header.height());
    const QImage with = header.viewport()->grab(section).toImage();
    header.setSortIndicatorShown(false);
    const QImage without = header.viewport()->grab(section).toImage();
    header.setSortIndicatorShown(shown);
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.rect = QRect(QPoint(0, 0), section.size());
    option.state |= QStyle::State_Horizontal;
    // A style may keep room for an arrow only when the option asks for one, so a direction is set
    // here. Which one does not matter, as only the caption's rectangle is read from it.
    option.sortIndicator = QStyleOptionHeader::SortDown;
    // Right of the caption's room.
    QRect place = option.rect;
    place.setLeft(header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header).right() + 1);
    // A section the viewport cuts off is grabbed as far as it is shown.
    place &= with.rect();
    // Holds, from top to bottom, the number of changed pixels in each row that has any. Rows
    // without a change are skipped, so empty space around the arrow does not shift its middle.
    std::vector<int> widthOfRow;
    for (int py = place.top(); py <= place.bottom(); ++py) {
        int width = 0;
        for (int px = place.left(); px <= place.right(); ++px)
            width += with.pixel(px, py) != without.pixel(px, py);
        if (width > 0)
            widthOfRow.push_back(width);
    }
    if (widthOfRow.size() < 2)
        return Arrow::None;
    // Compares the upper half with the lower and leaves out the middle row of an odd number.
    // Widths of 1, 3, 5, 7, 9 give half = 2, top = 4 and bottom = 16, hence Up. Equal sums count
    // as Down.
    const int half = static_cast<int>(widthOfRow.size()) / 2;
    int top = 0, bottom = 0;
    for (int i = 0; i < half; ++i) {
        top += widthOfRow[i];
        bottom += widthOfRow[widthOfRow.size() - 1 - i];
    }
    return bottom > top ? Arrow::Up : Arrow::Down;
}

// Drags the section's caption with the mouse to the given place in the header.
void dragHeader(QHeaderView &header, int logical, int toX) {
    QWidget *viewport = header.viewport();
    const int y = header.height() / 2;
    // Ten pixels inside the section keeps the press away from its edge, where the header would
    // start a resize instead of a move.
    const QPoint from(header.sectionViewportPosition(logical) + 10, y);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The loop ends only when x equals toX exactly, so the distance must be a multiple of 5. With
    // 130-pixel sections, dragging section 5 from 660 to 5 takes 131 steps.
    for (int x = from.x(); x != toX; x += toX > from.x() ? 5 : -5) {
        // The moves are built by hand so that they carry the held left button, without which the
        // header would not treat them as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), viewport->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(toX, y));
}

void clickHeader(QHeaderView &header, int logical) {
    const QPoint centre(header.sectionViewportPosition(logical) + header.sectionSize(logical) / 2, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

QString cell(const JobListView &list, int row, int column) {
    return list.model()->index(row, column).data().toString();
}

// Identifies the job at a row of the filtered and sorted data, which is what the view shows at
// that row. A row without a trackid gives an empty string instead of throwing.
std::string trackidOf(const FaxHistoryViewData &viewData, int row) {
    const DisplayRow &displayRow = viewData.filteredRows().at(row).get();
    const auto found = displayRow.find(u"trackid");
    return found == displayRow.end() ? std::string() : QString::fromStdU16String(found->second).toStdString();
}

// Returns -1 when nothing is selected, and also if more than one row were.
int highlightedRow(const JobListView &list) {
    const QModelIndexList rows = list.selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

QPoint rowCentre(const JobListView &list, int row) {
    return list.visualRect(list.model()->index(row, 1)).center();
}

class JobListViewTest : public ::testing::Test {
protected:
    // ASSERT_TRUE requires a function returning void, and a failure leaves only this helper, not
    // the test that called it. The view is updated after the window is exposed, when its final
    // size is known.
    void show(ViewerHost &host) {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.list->updateView();
    }

    ViewerHistory history;
};

// The captions come from the header even with no rows. Sections are 130 pixels wide at every DPI,
// a fixed size that dragHeader's steps also rely on.
TEST_F(JobListViewTest, AnEmptyHistoryShowsTheEightCaptionsUnscaledAndNoArrow) {
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    JobListView &list = *host.list;
    QHeaderView &header = *list.header();
    const QStringList captions = {"Date/Time", "Destination",     "Original Document File Name",
                                  "Line",      "Number of Pages", "Status (Outline)",
                                  "User ID",   "Document Number"};
    ASSERT_EQ(list.model()->columnCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.model()->headerData(i, Qt::Horizontal).toString(), captions[i]);
        EXPECT_EQ(header.sectionSize(i), 130) << "not scaled by the dpi";
        EXPECT_EQ(arrowIn(header, i), Arrow::None);
    }
    EXPECT_EQ(header.minimumSectionSize(), 10);
    EXPECT_TRUE(header.sectionsMovable());
    EXPECT_TRUE(header.isFirstSectionMovable());
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
}

// The second job is newer and so appears at row 0. Its name of 607 characters must reach the model
// uncut, and shortening it for display is left to the view.
TEST_F(JobListViewTest, CellsShowStoredValuesAndCatalogTextsOfStatusAndLine) {
    history.addJob(ViewerHistory::makeJob("A1", "2026/03/01 10:00:00", "success"));
    JobInfo longJob = ViewerHistory::makeJob("A2", "2026/03/02 10:00:00", "error");
    const std::string longName = std::string(600, 'x') + "-A2.pdf";
    longJob.jobinfo["jobname"] = longName;
    history.addJob(longJob);
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    const JobListView &list = *host.list;
    ASSERT_EQ(list.model()->rowCount(), 2);
    // Newest first, as the view model starts.
    const QStringList expected = {
        "2026/03/02 10:00:00", "03-5555-A2", QString::fromStdString(longName), "G3-1", "3", "Failed", "u1", "0042"};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(cell(list, 0, column), expected[column]) << column;
    EXPECT_EQ(cell(list, 1, 5), "Completed");
    // Longer than a list control's text buffer: the whole text reaches the view, which elides what does not fit.
    EXPECT_EQ(list.model()->index(0, 2).data().toString(), QString::fromStdString(longName));
    EXPECT_EQ(list.textElideMode(), Qt::ElideRight);
    EXPECT_EQ(list.model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

// The dates are added out of order, first, third, second of January, so neither direction matches
// the order of insertion. The list starts with the newest job, and the first click on the date
// column turns it to ascending.
TEST_F(JobListViewTest, HeaderClicksSortThroughTheViewModelWithTheArrowAsAUserReadsIt) {
    history.addJob(ViewerHistory::makeJob("B1", "2026/01/01 08:00:00", "success"));
    history.addJob(ViewerHistory::makeJob("B2", "2026/01/03 08:00:00", "error"));
    history.addJob(ViewerHistory::makeJob("B3", "2026/01/02 08:00:00", "success"));
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    JobListView &list = *host.list;
    QHeaderView &header = *list.header();

    clickHeader(header, 0);
    EXPECT_EQ(viewData->getSortColumn(), 0);
    EXPECT_TRUE(viewData->isSortAscending());
    EXPECT_EQ(cell(list, 0, 0), "2026/01/01 08:00:00");
    EXPECT_EQ(arrowIn(header, 0), Arrow::Up);

    clickHeader(header, 0);
    EXPECT_FALSE(viewData->isSortAscending());
    EXPECT_EQ(cell(list, 0, 0), "2026/01/03 08:00:00");
    EXPECT_EQ(arrowIn(header, 0), Arrow::Down);

    // Another column starts ascending; the sort follows the stored words ("error" before "success").
    clickHeader(header, 5);
    EXPECT_EQ(viewData->getSortColumn(), 5);
    EXPECT_TRUE(viewData->isSortAscending());
    // Shows that stored words decide the order: sorted by the displayed texts, "Completed" would
    // come before "Failed".
    EXPECT_EQ(cell(list, 0, 5), "Failed");
    EXPECT_EQ(arrowIn(header, 5), Arrow::Up);
    for (int i = 0; i < 8; ++i) {
        if (i != 5) {
            EXPECT_EQ(arrowIn(header, i), Arrow::None) << i;
        }
    }

    // Dragged to the front, the status column keeps its arrow and its sort.
    dragHeader(header, 5, 5);
    // From here visual and logical positions differ. Clicks and sort columns must go on using
    // logical index 5 although the section is now drawn first; a visual index would sort by date
    // instead.
    ASSERT_EQ(header.visualIndex(5), 0);
    list.updateView();
    ASSERT_EQ(header.logicalIndexAt(header.sectionViewportPosition(5) + 1), 5);
    EXPECT_EQ(arrowIn(header, 5), Arrow::Up);
    clickHeader(header, 5);
    EXPECT_EQ(viewData->getSortColumn(), 5);
    EXPECT_FALSE(viewData->isSortAscending());
    EXPECT_EQ(arrowIn(header, 5), Arrow::Down);
    EXPECT_EQ(header.visualIndex(5), 0);
    EXPECT_EQ(header.sectionSize(5), 130);

    // The first column moves too.
    dragHeader(header, 0, header.sectionViewportPosition(2) + 100);
    // The status section holds visual place 0 and the date section starts at 1, so any greater
    // index proves that it moved.
    EXPECT_GT(header.visualIndex(0), 1);
}

// Counts the rows whose cells the view asks for.
class CellRequests : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex &index, int role) const override {
        // Only requests for text are counted, since a view may ask for other roles without drawing
        // the cell. The set keeps each row once and in order, so its ends are the lowest and
        // highest rows asked for.
        if (role == Qt::DisplayRole)
            rows.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
    // Mutable because data() is const yet has to record the request.
    mutable std::set<int> rows;
};

TEST_F(JobListViewTest, TenThousandRowsShowAtOnceAndOnlyVisibleRowsAreAskedFor) {
    history.addJobs(10000);
    auto viewData = history.load();
    ASSERT_EQ(viewData->getFilteredHistoryCount(), 10000);
    ViewerHost host(viewData);
    JobListView &list = *host.list;
    CellRequests requests;
    requests.setSourceModel(list.model());
    // The recording proxy is put in before the first show, so the requests made by the first
    // painting and by updateView() are counted too.
    list.setModel(&requests);
    show(host);
    list.viewport()->repaint();
    EXPECT_EQ(list.model()->rowCount(), 10000);
    // One is added for a row cut off at the bottom. In a viewport 400 pixels high with rows of 20
    // this gives 21, so at most 22 different rows may be asked for, none beyond index 21.
    const int visibleRows = list.viewport()->height() / list.visualRect(list.model()->index(0, 0)).height() + 1;
    EXPECT_FALSE(requests.rows.empty());
    EXPECT_LE(static_cast<int>(requests.rows.size()), visibleRows + 1);
    EXPECT_LE(*requests.rows.rbegin(), visibleRows);

    // Forgets the rows seen at the top, so the lower bound below judges only what scrolling to the
    // end asks for. With 21 visible rows, nothing before row 9977 may be read.
    requests.rows.clear();
    list.scrollToBottom();
    list.viewport()->repaint();
    EXPECT_TRUE(requests.rows.count(9999));
    EXPECT_GE(*requests.rows.begin(), 9999 - visibleRows - 1);
    // The list gets its own model back while the proxy still exists, because the proxy is
    // destroyed before the host.
    list.setModel(requests.sourceModel());
}

// The selection belongs to a row index, not to a job. Filtering puts another job at index 4, and
// the highlight, the current job and the detail command must all agree on that new one.
TEST_F(JobListViewTest, TheHighlightedRowIsTheOneTheDetailCommandOpensAfterTypingAFilter) {
    history.addJobs(100);
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    JobListView &list = *host.list;

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 4));
    ASSERT_EQ(highlightedRow(list), 4);
    EXPECT_EQ(viewData->getCurrentJobInfo().jobinfo.at("trackid"), trackidOf(*viewData, 4));

    // The jobs sent in December: the row at index 4 is now another job, and it is the one highlighted.
    host.searchBox->setFocus();
    QTest::keyClicks(host.searchBox, QStringLiteral("2026/12"));
    ASSERT_GT(viewData->getFilteredHistoryCount(), 4);
    EXPECT_EQ(highlightedRow(list), 4);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(host.detailJobs.size(), 1u);
    EXPECT_EQ(host.detailJobs[0].jobinfo.at("trackid"), trackidOf(*viewData, 4));

    // Fewer rows than the selected index: nothing is highlighted, and nothing is current.
    QTest::keyClicks(host.searchBox, QStringLiteral("/0"));
    // With too few rows the index is kept but matches nothing, so the current job is empty.
    // Clearing the search box shows that it was kept, as row 4 returns without another click.
    ASSERT_LE(viewData->getFilteredHistoryCount(), 4);
    EXPECT_EQ(highlightedRow(list), -1);
    EXPECT_TRUE(viewData->getCurrentJobInfo().jobinfo.empty());
    // Back to every row: the same index is highlighted again and current again.
    host.searchBox->clear();
    EXPECT_EQ(highlightedRow(list), 4);
    EXPECT_EQ(viewData->getCurrentJobInfo().jobinfo.at("trackid"), trackidOf(*viewData, 4));
}

// The highlight and the selected row of the view data part here: a click below the last row
// removes the highlight, while the detail command still opens the row chosen before. Three jobs
// leave that lower area free in the host window.
TEST_F(JobListViewTest, ClickingAnEmptyAreaLeavesTheSelectedRowForTheDetailCommand) {
    history.addJobs(3);
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    JobListView &list = *host.list;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    const std::string selected = trackidOf(*viewData, 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 5));
    EXPECT_EQ(highlightedRow(list), -1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 5));
    ASSERT_EQ(host.detailJobs.size(), 1u);
    EXPECT_EQ(host.detailJobs[0].jobinfo.at("trackid"), selected);
}

// Uses the keypad's Enter, where the filter test uses Return, so both keys are covered. The exact
// list of two commands also proves that a double click sends the command once, not once for each
// press.
TEST_F(JobListViewTest, DoubleClickAndEnterSendTheDetailCommandToTheMainWindow) {
    history.addJobs(5);
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    JobListView &list = *host.list;
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
    EXPECT_EQ(highlightedRow(list), 2);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Enter);
    EXPECT_EQ(host.commands, (std::vector<int>{CommandEvent::detailCommand, CommandEvent::detailCommand}));
    for (const JobInfo &job : host.detailJobs)
        EXPECT_EQ(job.jobinfo.at("trackid"), trackidOf(*viewData, 2));
}

TEST_F(JobListViewTest, ARightClickSelectsTheRowAndOpensTheDocumentMenuThere) {
    history.addJobs(5);
    auto viewData = history.load();
    ViewerHost host(viewData);
    show(host);
    JobListView &list = *host.list;
    const QPoint point = rowCentre(list, 3);
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, point);
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, point);
    // QTest's mouse functions do not create the context menu event that the platform sends after a
    // right click, so it is sent here with the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &event);
    EXPECT_EQ(highlightedRow(list), 3);
    EXPECT_EQ(viewData->getCurrentJobInfo().jobinfo.at("trackid"), trackidOf(*viewData, 3));
    // The menu is still open when the event returns, which lets the test look at it. It is closed
    // at the end because an open popup would take the mouse and key input of later tests.
    ASSERT_EQ(QApplication::activePopupWidget(), host.documentMenu);
    EXPECT_EQ(host.documentMenu->pos(), list.viewport()->mapToGlobal(point));
    host.documentMenu->close();
}

} // namespace
