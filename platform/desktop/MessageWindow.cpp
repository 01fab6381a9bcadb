#include "platform/desktop/MessageWindow.h"

#include "platform/desktop/MessageWindowEvents.h"
#include "platform/desktop/MessageWindowReceiver.h"

#include <QCoreApplication>

namespace platform {

QEvent::Type postedEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type closeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessageWindow::MessageWindow() : receiver_(std::make_unique<MessageWindowReceiver>(*this)) {}
MessageWindow::~MessageWindow() = default;

bool MessageWindow::setTimer(unsigned id, int intervalMs) {
    return receiver_->setTimer(id, intervalMs);
}
void MessageWindow::killTimer(unsigned id) {
    receiver_->killTimer(id);
}

bool MessageWindow::postMessage(unsigned message, std::any payload) {
    QCoreApplication::postEvent(receiver_.get(), new PostedEvent(message, std::move(payload)));
    return true;
}

void MessageWindow::postClose() {
    QCoreApplication::postEvent(receiver_.get(), new QEvent(closeEventType()));
}

} // namespace platform
