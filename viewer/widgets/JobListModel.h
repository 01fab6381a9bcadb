// The job list's rows as Qt asks for them: it stores no row, only reads the view model's filtered rows on demand,
// one cell at a time.
#pragma once

#include <QAbstractTableModel>

#include <memory>

class FaxHistoryViewData;

class JobListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit JobListModel(std::shared_ptr<FaxHistoryViewData> viewData, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows changed wholesale: a new count, every cell to be asked for again.
    void reset();

private:
    QString cellText(int row, int column) const;

    std::shared_ptr<FaxHistoryViewData> viewData;
};
