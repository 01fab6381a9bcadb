#include "notifier/TaskTray.h"

#include "catalog/MessageCatalog.h"
#include "common/FaxHistoryConstants.h"
#include "common/StringUtility.h"
#include "common/TraceScope.h"

namespace {

constexpr unsigned BOUND_TIMER = 1;
// Field sizes of the balloon, less the terminating NUL.
constexpr size_t TITLE_UNITS = 63;
constexpr size_t TEXT_UNITS = 255;

platform::NotificationArea::Icon iconOf(int icon) {
    switch (icon) {
    case 1:
        return platform::NotificationArea::Icon::information;
    case 2:
        return platform::NotificationArea::Icon::warning;
    default:
        return platform::NotificationArea::Icon::error;
    }
}

} // namespace

TaskTray::TaskTray(int balloonTimeoutMs)
    : area_(getMessage(getCurrentMessageTable(), fhc::ui::statusToolTitle)), balloonTimeoutMs_(balloonTimeoutMs) {
    TRACE_FUNCTION("TaskTray::TaskTray");
    area_.setEventHandler([this](uint32_t id, platform::NotificationArea::Event event) { OnTrayNotify(id, event); });
}

TaskTray::~TaskTray() {
    TRACE_FUNCTION("TaskTray::~TaskTray");
    close();
}

void TaskTray::addNotify(const NotifyRecord &record) {
    TRACE_FUNCTION("TaskTray::addNotify");
    const bool showNow = queue_.empty();
    queue_.push_back(record);
    if (showNow)
        sendNotify(record);
}

bool TaskTray::empty() const {
    TRACE_FUNCTION("TaskTray::empty");
    return queue_.empty();
}

void TaskTray::sendNotify(const NotifyRecord &record) {
    TRACE_FUNCTION("TaskTray::sendNotify");
    shownId_ = area_.show(cutUnits(record.title, TITLE_UNITS), cutUnits(record.text, TEXT_UNITS), iconOf(record.icon),
                          balloonTimeoutMs_);
    // Without a notification service, or with one that never reports the end, the balloon still leaves the queue
    // in bounded time so the notifier can end.
    setTimer(BOUND_TIMER, shownId_ == 0 ? balloonTimeoutMs_ : 2 * balloonTimeoutMs_ + 2000);
}

void TaskTray::close() {
    TRACE_FUNCTION("TaskTray::close");
    killTimer(BOUND_TIMER);
    if (shownId_ != 0)
        area_.close(shownId_);
    shownId_ = 0;
}

void TaskTray::OnTrayNotify(uint32_t id, platform::NotificationArea::Event event) {
    TRACE_FUNCTION("TaskTray::OnTrayNotify");
    (void)event; // a time-out and a click both end the balloon
    // Every client on the bus sees these signals: only the balloon on show counts, and only once.
    if (id == 0 || id != shownId_ || queue_.empty())
        return;
    shownId_ = 0;
    advance();
}

void TaskTray::onTimer(unsigned id) {
    TRACE_FUNCTION("TaskTray::onTimer");
    if (id != BOUND_TIMER || queue_.empty())
        return;
    if (shownId_ != 0)
        area_.close(shownId_);
    shownId_ = 0;
    advance();
}

void TaskTray::advance() {
    killTimer(BOUND_TIMER);
    queue_.pop_front();
    if (!queue_.empty())
        sendNotify(queue_.front());
    else
        close();
}
