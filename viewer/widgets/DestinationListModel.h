// The detail dialog's destinations as Qt asks for them: one row per destination of the job, read on demand.
#pragma once

#include "source/JobInfo.h"

#include <QAbstractTableModel>

class DestinationListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DestinationListModel(QObject *parent = nullptr);

    // The rows become those of a copy of the job.
    void setJobInfo(const JobInfo &job);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int column) const;

    JobInfo jobInfo;
};
