/*
 * Drives a list window and a detail dialog through one pass of use while a separate trace session
 * process records, then checks that the named operations ended as often as they were called. The
 * order carries the test: the provider is registered, the session is started and seen as enabled,
 * the widgets are built, used and destroyed, and then the session is stopped and its whole output
 * counted by function name.
 */
#include "common/TraceLog.h"
#include "tests/TestSupport.h"
#include "tests/widgets/ViewerHistory.h"
#include "tests/widgets/ViewerHost.h"
#include "viewer/widgets/FaxHistoryDetailDialog.h"
#include "viewer/widgets/JobListView.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::TraceSessionProcess;

// Each traced operation's "Called." and "End." records, counted by function.
std::map<std::string, std::pair<int, int>> callsAndEnds(const std::string &output) {
    // Indexing starts a missing function at {0, 0}, so one that sent just one of the two records
    // still gets an entry and shows up as unequal.
    std::map<std::string, std::pair<int, int>> counts;
    for (const auto &record : testsupport::parseTraceRecords(output)) {
        // The text must match exactly; records with other texts are passed over and create no
        // entry.
        if (record.text == "Called.")
            ++counts[record.function].first;
        else if (record.text == "End.")
            ++counts[record.function].second;
    }
    return counts;
}

TEST(WidgetTraces, EveryOperationSendsCalledAndEnd) {
    ViewerHistory history;
    history.addJobs(3);
    auto viewData = history.load();
    registerTraceProvider();
    std::string output;
    {
        TraceSessionProcess session(5, 1);
        ASSERT_TRUE(session.waitStarted());
        // The session running is not enough: widgets built before this process sees tracing
        // enabled could leave their constructors out of the output.
        ASSERT_TRUE(testsupport::waitUntil([] { return traceEnabled(TRACE_LEVEL_VERBOSE, TRACE_FLAG_1); }));
        {
            // This inner scope destroys the dialog first and then the host, its parent, while the
            // session still records. The destructor records expected below depend on that.
            ViewerHost host(viewData);
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            host.list->updateView();
            QHeaderView &header = *host.list->header();
            QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(20, header.height() / 2));
            QTest::mouseClick(host.list->viewport(), Qt::LeftButton, {},
                              host.list->visualRect(host.list->model()->index(1, 1)).center());
            // No mouse double click is sent; Return on the row clicked before it has to lead to
            // OnDoubleClick.
            QTest::keyClick(host.list, Qt::Key_Return);
            FaxHistoryDetailDialog dialog(viewData, &host);
            dialog.setJobInfo(ViewerHistory::makeJob("T1", "2026/01/01 00:00:00"));
            dialog.show();
            // Picks the second push button in child order, so a button created ahead of it in the
            // dialog would change which one is clicked.
            dialog.findChildren<QPushButton *>().at(1)->click();
        }
        output = session.stop();
    }
    unregisterTraceProvider();
    const auto counts = callsAndEnds(output);
    for (const char *function : {"DPI::DPI",
                                 "DPI::~DPI",
                                 "EditBox::EditBox",
                                 "EditBox::OnCreate",
                                 "EditBox::~EditBox",
                                 "JobListView::JobListView",
                                 "JobListView::OnCreate",
                                 "JobListView::setColumn",
                                 "JobListView::updateView",
                                 "JobListView::OnColumnClick",
                                 "JobListView::setHeaderCaret",
                                 "JobListView::OnItemChanged",
                                 "JobListView::OnGetDispInfo",
                                 "JobListView::OnDoubleClick",
                                 "JobListView::~JobListView",
                                 "FaxHistoryDetailDialog::FaxHistoryDetailDialog",
                                 "FaxHistoryDetailDialog::setJobInfo",
                                 "FaxHistoryDetailDialog::OnInitDialog",
                                 "FaxHistoryDetailDialog::OnBnClickedButton1",
                                 "FaxHistoryDetailDialog::~FaxHistoryDetailDialog",
                                 "DetailJobInfoList::init",
                                 "DetailJobDestinationList::init",
                                 "DetailJobDestinationList::OnGetDispInfo"}) {
        const auto found = counts.find(function);
        ASSERT_NE(found, counts.end()) << function << "\n" << output;
        // Without this check {0, 0} would count as balanced. For example {2, 2} passes, and {2, 1}
        // fails the comparison below.
        EXPECT_GT(found->second.first, 0) << function;
        EXPECT_EQ(found->second.first, found->second.second) << function;
    }
}

} // namespace
