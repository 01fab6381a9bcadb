// A small main window for the viewer's widgets: the job list below a search box, a menu bar whose Document
// drop-down stands in for the main window's, and a record of the commands the widgets send it.
#pragma once

#include "source/JobInfo.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class EditBox;
class FaxHistoryViewData;
class JobListView;
class QMenu;

class ViewerHost : public QMainWindow {
public:
    explicit ViewerHost(std::shared_ptr<FaxHistoryViewData> viewData);

    // The job the view model names current when each detail command arrived.
    std::vector<JobInfo> detailJobs;
    std::vector<int> commands;
    JobListView *list;
    EditBox *searchBox;
    QMenu *documentMenu;

protected:
    bool event(QEvent *event) override;

private:
    std::shared_ptr<FaxHistoryViewData> viewData;
};
