/*
 * Makes its bus client on the first show, loading the desktop module if needed, and keeps it for
 * later balloons.
 */
#include "platform/desktop/NotificationArea.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopBackend.h"

namespace platform {

NotificationArea::NotificationArea(std::u16string applicationName) : applicationName_(std::move(applicationName)) {}

// Defined here because unique_ptr needs the complete NotificationBackend to delete it.
NotificationArea::~NotificationArea() = default;

uint32_t NotificationArea::show(const std::u16string &title, const std::u16string &text, Icon icon, int timeoutMs) {
    if (!client_) {
        DesktopBackend *desktop = Desktop::start();
        // client_ stays empty on failure, so the next show tries again.
        if (!desktop)
            return 0;
        client_ = desktop->makeNotificationArea(applicationName_);
        if (handler_)
            client_->setEventHandler(handler_);
    }
    return client_->show(title, text, icon, timeoutMs);
}

void NotificationArea::close(uint32_t id) {
    if (client_)
        client_->close(id);
}

void NotificationArea::setEventHandler(std::function<void(uint32_t, Event)> handler) {
    // Kept even without a client, so that show can hand it over once it makes one.
    handler_ = std::move(handler);
    if (client_)
        client_->setEventHandler(handler_);
}

} // namespace platform
