#include "viewer/widgets/JobListView.h"

#include "common/TraceScope.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/CommandEvent.h"
#include "viewer/widgets/JobListModel.h"
#include "viewer/widgets/ListHeader.h"
#include "viewer/widgets/WaitCursor.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

JobListView::JobListView(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent)
    : QTreeView(parent), viewData(std::move(viewData)), jobListModel(new JobListModel(this->viewData, this)) {
    TRACE_FUNCTION("JobListView::JobListView");
    OnCreate();
}

JobListView::~JobListView() {
    TRACE_FUNCTION("JobListView::~JobListView");
}

void JobListView::OnCreate() {
    TRACE_FUNCTION("JobListView::OnCreate");
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    // The selection stays as visible when the list loses the focus.
    QPalette colours = palette();
    colours.setBrush(QPalette::Inactive, QPalette::Highlight, colours.brush(QPalette::Active, QPalette::Highlight));
    colours.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     colours.brush(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    setHeader(new ListHeader(this));
    setModel(jobListModel);
    setColumn();
    connect(header(), &QHeaderView::sectionClicked, this, &JobListView::OnColumnClick);
}

void JobListView::setColumn() {
    TRACE_FUNCTION("JobListView::setColumn");
    QHeaderView *columns = header();
    // Every column moves, the first too, which a tree view keeps in place by default.
    columns->setSectionsMovable(true);
    columns->setFirstSectionMovable(true);
    columns->setSectionsClickable(true);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Not scaled by the screen's dpi.
    columns->setMinimumSectionSize(columnMinimumWidth);
    columns->setDefaultSectionSize(columnWidth);
    for (int i = 0; i < columns->count(); ++i)
        columns->resizeSection(i, columnWidth);
    // No arrow until the first click, although the rows start sorted.
    columns->setSortIndicatorShown(false);
}

void JobListView::updateView() {
    TRACE_FUNCTION("JobListView::updateView");
    jobListModel->reset();
    if (selectedRow < 0 || selectedRow >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(selectedRow, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void JobListView::OnColumnClick(int column) {
    TRACE_FUNCTION("JobListView::OnColumnClick");
    const WaitCursor wait;
    viewData->setSortColumn(column);
    setHeaderCaret();
    updateView();
}

void JobListView::setHeaderCaret() {
    TRACE_FUNCTION("JobListView::setHeaderCaret");
    // Qt's header draws an ascending order as a downward arrow; a user reads an upward arrow as ascending.
    const Qt::SortOrder shown = viewData->isSortAscending() ? Qt::DescendingOrder : Qt::AscendingOrder;
    header()->setSortIndicator(viewData->getSortColumn(), shown);
    header()->setSortIndicatorShown(true);
}

void JobListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    TRACE_FUNCTION("JobListView::OnItemChanged");
    QTreeView::selectionChanged(selected, deselected);
    // A deselection leaves the view model's row as it was.
    if (selected.isEmpty())
        return;
    const int row = selected.indexes().first().row();
    if (row < 0)
        return;
    selectedRow = row;
    viewData->setSelectedRow(row);
}

void JobListView::mouseDoubleClickEvent(QMouseEvent *event) {
    QTreeView::mouseDoubleClickEvent(event);
    OnDoubleClick();
}

void JobListView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OnDoubleClick();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void JobListView::OnDoubleClick() {
    TRACE_FUNCTION("JobListView::OnDoubleClick");
    // Whatever row is under the pointer: the command acts on the selected one.
    CommandEvent::send(window(), CommandEvent::detailCommand);
}

void JobListView::contextMenuEvent(QContextMenuEvent *event) {
    TRACE_FUNCTION("JobListView::OnContextMenu");
    event->accept();
    auto *mainWindow = qobject_cast<QMainWindow *>(window());
    auto *menuBar = mainWindow ? qobject_cast<QMenuBar *>(mainWindow->menuWidget()) : nullptr;
    if (!menuBar)
        return;
    const QList<QAction *> dropDowns = menuBar->actions();
    QMenu *document = dropDowns.size() > 1 ? dropDowns[1]->menu() : nullptr;
    if (!document)
        return;
    // Its items and their enabling belong to the main window.
    document->popup(event->globalPos());
}

void JobListView::paintEvent(QPaintEvent *event) {
    QTreeView::paintEvent(event);
    // Once: the moment the user first sees jobs, which tells how long the start took.
    if (!rowsPainted && model()->rowCount() > 0) {
        rowsPainted = true;
        TRACE_INFO_IN("JobListView::OnPaint", "The first rows are painted.");
    }
}
