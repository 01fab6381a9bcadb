/*
 * Turns Qt timer ticks and posted events into calls on the window's handlers, with one QTimer for
 * each id.
 */
#include "platform/desktop/MessageWindowReceiver.h"

#include "platform/desktop/MessageWindow.h"
#include "platform/desktop/MessageWindowEvents.h"

namespace platform {

bool MessageWindowReceiver::setTimer(unsigned id, int intervalMs) {
    // An id has one timer at most; setting it again replaces the old one and restarts the
    // interval.
    killTimer(id);
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { window_.onTimer(id); });
    timer->start();
    timers_[id] = std::move(timer);
    return true;
}

void MessageWindowReceiver::killTimer(unsigned id) {
    const auto found = timers_.find(id);
    if (found == timers_.end())
        return;
    // The timer may be the one whose tick is running now.
    found->second->stop();
    // deleteLater puts the deletion off until control is back in the event loop, so onTimer may
    // kill its own timer. The erase then drops only an empty pointer.
    found->second.release()->deleteLater();
    timers_.erase(found);
}

bool MessageWindowReceiver::event(QEvent *event) {
    if (event->type() == postedEventType()) {
        auto *posted = static_cast<PostedEvent *>(event);
        window_.onMessage(posted->message, posted->payload);
        return true;
    }
    if (event->type() == closeEventType()) {
        window_.onClose();
        return true;
    }
    return QObject::event(event);
}

} // namespace platform
