#include "viewer/widgets/DetailJobInfoList.h"

#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "viewer/FaxHistoryViewData.h"
#include "viewer/widgets/CatalogText.h"

#include <QHeaderView>

namespace {

// The stored value of key, or the catalog text of it for the fields that store catalog words.
QString dataText(const FieldMap &jobinfo, const std::string &key) {
    const auto found = jobinfo.find(key);
    const std::u16string value =
        found == jobinfo.end() ? std::u16string() : FaxHistoryViewData::shownText(found->second);
    if (key == "status" || key == "statusdetail" || key == "coverletterprint")
        return catalogText(value);
    return QString::fromStdU16String(value);
}

} // namespace

DetailJobInfoList::DetailJobInfoList(std::shared_ptr<FaxHistoryViewData> viewData, QWidget *parent)
    : QTreeWidget(parent), viewData(std::move(viewData)) {
    TRACE_FUNCTION("DetailJobInfoList::DetailJobInfoList");
}

DetailJobInfoList::~DetailJobInfoList() {
    TRACE_FUNCTION("DetailJobInfoList::~DetailJobInfoList");
}

void DetailJobInfoList::init(const JobInfo &job) {
    TRACE_FUNCTION("DetailJobInfoList::init");
    jobInfo = job;
    clear();
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("title"), QStringLiteral("data")});
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(10);
    for (const std::string &key : FaxHistoryViewData::detailRowKeys()) {
        // The blank separator row has the empty key, which has no catalog text.
        auto *item = new QTreeWidgetItem(this);
        item->setText(0, key.empty() ? QString() : catalogText(fromUtf8(key)));
        item->setText(1, key.empty() ? QString() : dataText(jobInfo.jobinfo, key));
    }
    // Not scaled by the screen's dpi.
    setColumnWidth(0, titleColumnWidth);
    setColumnWidth(1, sizeHintForColumn(1) + 10);
}
