#include "platform/desktop/NotificationArea.h"

#include "platform/desktop/NotificationAreaClient.h"

namespace platform {

namespace {

QString toQString(const std::u16string &text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

NotificationArea::NotificationArea(std::u16string applicationName)
    : client_(std::make_unique<NotificationAreaClient>(toQString(applicationName))) {}

NotificationArea::~NotificationArea() = default;

uint32_t NotificationArea::show(const std::u16string &title, const std::u16string &text, Icon icon, int timeoutMs) {
    return client_->show(toQString(title), toQString(text), icon, timeoutMs);
}

void NotificationArea::close(uint32_t id) {
    client_->close(id);
}

void NotificationArea::setEventHandler(std::function<void(uint32_t, Event)> handler) {
    client_->handler = std::move(handler);
}

} // namespace platform
