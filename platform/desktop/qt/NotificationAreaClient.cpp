#include "platform/desktop/qt/NotificationAreaClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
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

// Plain method calls: a proxy object would first ask the service to describe itself, one more call that can hang.
QDBusMessage methodCall(const QString &method) {
    return QDBusMessage::createMethodCall(service, path, interfaceName, method);
}

QString toQString(const std::u16string &text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

NotificationAreaClient::NotificationAreaClient(QString applicationName) : applicationName_(std::move(applicationName)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    connected_ = bus.connect(service, path, interfaceName, "NotificationClosed", this, SLOT(onClosed(uint, uint))) &&
                 bus.connect(service, path, interfaceName, "ActionInvoked", this, SLOT(onAction(uint, QString)));
}

NotificationAreaClient::~NotificationAreaClient() = default;

uint32_t NotificationAreaClient::show(const std::u16string &titleText, const std::u16string &bodyText,
                                      NotificationArea::Icon icon, int timeoutMs) {
    const QString title = toQString(titleText);
    const QString text = toQString(bodyText);
    if (!connected_)
        return 0;
    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    const QStringList actions = {QStringLiteral("default"), title};
    notify << applicationName_ << uint(0) << iconName(icon) << title << text << actions << QVariantMap() << timeoutMs;
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(notify, QDBus::Block, CALL_TIMEOUT_MS);
    return reply.isValid() ? reply.value() : 0;
}

void NotificationAreaClient::close(uint32_t id) {
    if (!connected_ || id == 0)
        return;
    QDBusMessage closing = methodCall(QStringLiteral("CloseNotification"));
    closing << uint(id);
    QDBusConnection::sessionBus().send(closing);
}

void NotificationAreaClient::setEventHandler(std::function<void(uint32_t, NotificationArea::Event)> handler) {
    this->handler = std::move(handler);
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
