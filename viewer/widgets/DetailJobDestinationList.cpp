#include "viewer/widgets/DetailJobDestinationList.h"

#include "common/TraceScope.h"
#include "viewer/widgets/DestinationListModel.h"
#include "viewer/widgets/ListHeader.h"

#include <QHeaderView>

DetailJobDestinationList::DetailJobDestinationList(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent)
    : QTreeView(parent), viewData(std::move(viewData)), destinationModel(new DestinationListModel(this)) {
    TRACE_FUNCTION("DetailJobDestinationList::DetailJobDestinationList");
    setHeader(new ListHeader(this));
    setModel(destinationModel);
}

DetailJobDestinationList::~DetailJobDestinationList() {
    TRACE_FUNCTION("DetailJobDestinationList::~DetailJobDestinationList");
}

void DetailJobDestinationList::init(const JobInfo &job) {
    TRACE_FUNCTION("DetailJobDestinationList::init");
    jobInfo = job;
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    destinationModel->setJobInfo(jobInfo);
    QHeaderView *columns = header();
    // Every column moves, the first too, which a tree view keeps in place by default.
    columns->setSectionsMovable(true);
    columns->setFirstSectionMovable(true);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Not scaled by the screen's dpi.
    columns->setMinimumSectionSize(columnMinimumWidth);
    for (int i = 0; i < columns->count(); ++i)
        columns->resizeSection(i, columnWidth);
}
