// The D-Bus side of the notification-area stand-in: calls org.freedesktop.Notifications and hears its signals.
#pragma once

#include "platform/desktop/NotificationArea.h"

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

// The D-Bus side of a NotificationArea.
class NotificationAreaClient : public QObject {
    Q_OBJECT
public:
    explicit NotificationAreaClient(QString applicationName);
    ~NotificationAreaClient() override;

    uint32_t show(const QString &title, const QString &text, NotificationArea::Icon icon, int timeoutMs);
    void close(uint32_t id);

    std::function<void(uint32_t, NotificationArea::Event)> handler;

private slots:
    void onClosed(uint id, uint reason);
    void onAction(uint id, const QString &action);

private:
    QString applicationName_;
    bool connected_ = false;
};

} // namespace platform
