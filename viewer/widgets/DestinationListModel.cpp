/*
 * Presents one job's destinations as a read-only Qt table, one row per destination and one column
 * per key of destinationColumnKeys. setJobInfo replaces the job, after which views ask for counts,
 * headers and cells; data passes display requests on to cellText. Cells are read from the model's
 * own copy of the job.
 */
#include "viewer/widgets/DestinationListModel.h"

#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/CatalogText.h"

DestinationListModel::DestinationListModel(QObject *parent) : QAbstractTableModel(parent) {}

void DestinationListModel::setJobInfo(const JobInfo &job) {
    // The copy has to happen between the two reset calls, so that views drop their old indexes and
    // read the new row count.
    beginResetModel();
    jobInfo = job;
    endResetModel();
}

int DestinationListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(jobInfo.destinations.size());
}

int DestinationListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FaxHistoryViewData::destinationColumnKeys().size());
}

QVariant DestinationListModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant DestinationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const auto &keys = FaxHistoryViewData::destinationColumnKeys();
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(keys.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return catalogText(fromUtf8(keys[section]));
}

QString DestinationListModel::cellText(int row, int column) const {
    TRACE_FUNCTION("DetailJobDestinationList::OnGetDispInfo");
    const auto &keys = FaxHistoryViewData::destinationColumnKeys();
    // Guards both subscripts below; an index outside the current job gives an empty cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(keys.size()))
        return {};
    const std::string &key = keys[column];
    const FieldMap &destination = jobInfo.destinations[row];
    const auto found = destination.find(key);
    const std::u16string value =
        found == destination.end() ? std::u16string() : FaxHistoryViewData::shownText(found->second);
    // The stored line type is a catalog word.
    if (key == "linetype")
        return catalogText(value);
    return QString::fromStdU16String(value);
}
