#include "viewer/widgets/JobListModel.h"

#include "common/TraceScope.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/CatalogText.h"

JobListModel::JobListModel(std::shared_ptr<FaxHistoryViewData> viewData, QObject *parent)
    : QAbstractTableModel(parent), viewData(std::move(viewData)) {}

int JobListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(viewData->getFilteredHistoryCount());
}

int JobListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FaxHistoryViewData::mainColumnKeys().size());
}

QVariant JobListModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const auto &keys = FaxHistoryViewData::mainColumnKeys();
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(keys.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return catalogText(keys[section]);
}

void JobListModel::reset() {
    beginResetModel();
    endResetModel();
}

QString JobListModel::cellText(int row, int column) const {
    TRACE_FUNCTION("JobListView::OnGetDispInfo");
    const auto &rows = viewData->filteredRows();
    const auto &keys = FaxHistoryViewData::mainColumnKeys();
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= static_cast<int>(keys.size()))
        return {};
    const std::u16string &key = keys[column];
    const DisplayRow &displayRow = rows[row].get();
    const auto found = displayRow.find(key);
    const std::u16string value = found == displayRow.end() ? std::u16string() : found->second;
    // The stored words of these columns are catalog keys; the list shows their texts.
    if (key == u"linetype" || key == u"status")
        return catalogText(value);
    return QString::fromStdU16String(value);
}
