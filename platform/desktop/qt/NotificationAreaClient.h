// The D-Bus side of the notification-area stand-in: calls org.freedesktop.Notifications and hears its signals.
#pragma once

#include "platform/desktop/DesktopBackend.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

// The D-Bus side of a NotificationArea.
class NotificationAreaClient : public QObject, public NotificationBackend {
    Q_OBJECT
public:
    explicit NotificationAreaClient(QString applicationName);
    ~NotificationAreaClient() override;

    uint32_t show(const std::u16string &title, const std::u16string &text, NotificationArea::Icon icon,
                  int timeoutMs) override;
    void close(uint32_t id) override;
    void setEventHandler(std::function<void(uint32_t, NotificationArea::Event)> handler) override;

private slots:
    void onClosed(uint id, uint reason);
    void onAction(uint id, const QString &action);

private:
    std::function<void(uint32_t, NotificationArea::Event)> handler;
    QString applicationName_;
    QDBusConnection bus_;
    bool connected_ = false;
};

} // namespace platform
