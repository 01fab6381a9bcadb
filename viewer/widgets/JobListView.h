// The list of stored fax jobs below the main window's search controls: shows the view model's filtered and sorted
// rows without storing any, sorts by a header click, reports the selected row, and turns a double click, Enter and
// the context menu into the main window's Document commands.
#pragma once

#include <QTreeView>

#include <memory>

class FaxHistoryViewData;
class JobListModel;

class JobListView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int columnWidth = 130;
    static constexpr int columnMinimumWidth = 10;

    explicit JobListView(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent = nullptr);
    ~JobListView() override;

    // The count and the rows changed: every visible cell is asked for again, and the selected row is highlighted
    // again while it is still in the list.
    void updateView();

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnCreate();
    void setColumn();
    void OnColumnClick(int column);
    void setHeaderCaret();
    void OnDoubleClick();

    std::shared_ptr<FaxHistoryViewData> viewData;
    JobListModel *jobListModel;
    // The row last reported to the view model, which a model reset does not change.
    int selectedRow = -1;
    // The first paint that showed rows has been traced.
    bool rowsPainted = false;
};
