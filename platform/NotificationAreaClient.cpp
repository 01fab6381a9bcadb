#include "NotificationAreaClient.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace platform {

namespace {

const char *const service = "org.freedesktop.Notifications";
const char *const path = "/org/freedesktop/Notifications";
const char *const interfaceName = "org.freedesktop.Notifications";
constexpr uint REASON_EXPIRED = 1;
constexpr int CALL_TIMEOUT_MS = 5000;

QString iconName(NotificationArea::Icon icon) {
    switch (icon) {
    case NotificationArea::Icon::information:
        return QStringLiteral("dialog-information");
    case NotificationArea::Icon::warning:
        return QStringLiteral("dialog-warning");
    default:
        return QStringLiteral("dialog-error");
    }
}

} // namespace

NotificationAreaClient::NotificationAreaClient(QString applicationName) : applicationName_(std::move(applicationName)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    service_ = std::make_unique<QDBusInterface>(service, path, interfaceName, bus);
    service_->setTimeout(CALL_TIMEOUT_MS);
    connected_ = bus.connect(service, path, interfaceName, "NotificationClosed", this, SLOT(onClosed(uint, uint))) &&
                 bus.connect(service, path, interfaceName, "ActionInvoked", this, SLOT(onAction(uint, QString)));
}

NotificationAreaClient::~NotificationAreaClient() = default;

uint32_t NotificationAreaClient::show(const QString &title, const QString &text, NotificationArea::Icon icon,
                                      int timeoutMs) {
    if (!service_ || !connected_)
        return 0;
    const QStringList actions = {QStringLiteral("default"), title};
    const QDBusReply<uint> reply = service_->call(QStringLiteral("Notify"), applicationName_, uint(0), iconName(icon),
                                                  title, text, actions, QVariantMap(), timeoutMs);
    return reply.isValid() ? reply.value() : 0;
}

void NotificationAreaClient::close(uint32_t id) {
    if (service_ && id != 0)
        service_->call(QDBus::NoBlock, QStringLiteral("CloseNotification"), uint(id));
}

void NotificationAreaClient::onClosed(uint id, uint reason) {
    if (handler)
        handler(id, reason == REASON_EXPIRED ? NotificationArea::Event::timeout : NotificationArea::Event::click);
}

void NotificationAreaClient::onAction(uint id, const QString &) {
    if (handler)
        handler(id, NotificationArea::Event::click);
}

} // namespace platform
