// The detail dialog's list of one job's fields: a title and a value per row, no header.
#pragma once

#include "source/JobInfo.h"

#include <QTreeWidget>

#include <memory>

class FaxHistoryViewData;

class DetailJobInfoList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int titleColumnWidth = 200;

    explicit DetailJobInfoList(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent = nullptr);
    ~DetailJobInfoList() override;

    // Fills the rows from a copy of the job.
    void init(const JobInfo &job);

private:
    JobInfo jobInfo;
    std::shared_ptr<FaxHistoryViewData> viewData;
};
