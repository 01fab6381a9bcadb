/*
 * Carries a window's timers and messages through Qt's event loop. post and postClose queue events
 * addressed to this object, and Qt delivers them to the event override on the object's own thread,
 * where the window's handlers are called.
 */
#include "platform/desktop/qt/MessageWindowReceiver.h"

#include "platform/desktop/MessageWindow.h"
#include "platform/desktop/qt/MessageWindowEvents.h"

#include <QCoreApplication>

namespace platform {

QEvent::Type postedEventType() {
    // registerEventType gives a new number on each call; the static keeps one, so that posting and
    // comparing use the same value.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type closeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void MessageWindowReceiver::setTimer(unsigned id, int intervalMs) {
    // Without this, assigning to timers_[id] would delete a running timer at once, perhaps inside
    // its own tick.
    killTimer(id);
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { window_.onTimer(id); });
    timer->start();
    timers_[id] = std::move(timer);
}

void MessageWindowReceiver::killTimer(unsigned id) {
    const auto found = timers_.find(id);
    if (found == timers_.end())
        return;
    // The timer may be the one whose tick is running now.
    found->second->stop();
    found->second.release()->deleteLater();
    timers_.erase(found);
}

void MessageWindowReceiver::post(unsigned message, std::any payload) {
    // postEvent may be called from any thread and takes ownership of the event. Events still
    // queued when the receiver is destroyed are deleted, payloads included.
    QCoreApplication::postEvent(this, new PostedEvent(message, std::move(payload)));
}

void MessageWindowReceiver::postClose() {
    QCoreApplication::postEvent(this, new QEvent(closeEventType()));
}

bool MessageWindowReceiver::event(QEvent *event) {
    if (event->type() == postedEventType()) {
        // The cast relies on PostedEvent being the one class that is posted with this type number.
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
