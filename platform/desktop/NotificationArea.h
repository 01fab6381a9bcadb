// Stands in for the notification-area icon and its balloons: desktop notifications on the session bus
// (org.freedesktop.Notifications). A balloon's time-out and click come back as events for its id. The bus is reached
// only when the first balloon is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class NotificationBackend;

class NotificationArea {
public:
    enum class Event { timeout, click };
    enum class Icon { information = 1, warning = 2, error = 3 };

    // applicationName stands for the icon's tooltip.
    explicit NotificationArea(std::u16string applicationName);
    ~NotificationArea();
    NotificationArea(const NotificationArea &) = delete;
    NotificationArea &operator=(const NotificationArea &) = delete;

    // Shows a balloon; its id, or 0 when there is no bus or no notification service.
    uint32_t show(const std::u16string &title, const std::u16string &text, Icon icon, int timeoutMs);
    // Takes a balloon down; no event follows for it.
    void close(uint32_t id);

    // Called on the loop's thread for every balloon event of this client (the id tells which balloon).
    void setEventHandler(std::function<void(uint32_t id, Event event)> handler);

private:
    std::u16string applicationName_;
    std::function<void(uint32_t id, Event event)> handler_;
    std::unique_ptr<NotificationBackend> client_;
};

} // namespace platform
