// The detail dialog's list of one job's destinations: four movable columns, rows read on demand.
#pragma once

#include "source/JobInfo.h"

#include <QTreeView>

#include <memory>

class DestinationListModel;
class FaxHistoryViewData;

class DetailJobDestinationList : public QTreeView {
    Q_OBJECT
public:
    static constexpr int columnWidth = 120;
    static constexpr int columnMinimumWidth = 10;

    explicit DetailJobDestinationList(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent = nullptr);
    ~DetailJobDestinationList() override;

    // Shows the destinations of a copy of the job.
    void init(const JobInfo &job);

private:
    JobInfo jobInfo;
    std::shared_ptr<FaxHistoryViewData> viewData;
    DestinationListModel *destinationModel;
};
