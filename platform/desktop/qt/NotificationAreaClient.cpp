/*
 * Shows balloons through the session bus's notification service and turns the service's signals
 * into handler calls. The constructor opens a connection of its own and subscribes to two signals;
 * if either step fails, connected_ stays false, show gives 0 and close does nothing. show waits
 * for the reply because it needs the balloon's id, while close sends its message without waiting.
 * The signals carry that id back to the handler.
 */
#include "platform/desktop/qt/NotificationAreaClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

namespace platform {

namespace {

const char *const service = "org.freedesktop.Notifications";
const char *const path = "/org/freedesktop/Notifications";
const char *const interfaceName = "org.freedesktop.Notifications";
constexpr uint REASON_EXPIRED = 1;
// show blocks its caller, so this bounds the wait for a service that does not answer.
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
    // The size is passed because without it fromUtf16 would stop at the first NUL unit.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A connection of this client's own to the session bus named in the environment now: Qt's shared session
// connection, and libdbus's address behind it, stay with the first bus the process saw.
QDBusConnection openSessionBus(const QString &name) {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // An unset variable reads as empty too; Qt then finds the session bus by its own means.
    if (address.isEmpty())
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(address, name);
}

QString nextConnectionName() {
    // Qt hands back the existing connection when a name is reused, so each client needs a new one:
    // the first is vr500-notifications-1. The counter is atomic so that clients made on different
    // threads still get different names.
    static std::atomic<unsigned> count{0};
    return QStringLiteral("vr500-notifications-%1").arg(++count);
}

} // namespace

NotificationAreaClient::NotificationAreaClient(QString applicationName)
    : applicationName_(std::move(applicationName)), bus_(openSessionBus(nextConnectionName())) {
    if (!bus_.isConnected())
        return;
    // SLOT matches by text at run time: the names and parameter types must agree with the declared
    // slots, or connect returns false and the client counts as unconnected.
    connected_ = bus_.connect(service, path, interfaceName, "NotificationClosed", this, SLOT(onClosed(uint, uint))) &&
                 bus_.connect(service, path, interfaceName, "ActionInvoked", this, SLOT(onAction(uint, QString)));
}

NotificationAreaClient::~NotificationAreaClient() {
    // The name is read first, since the next line replaces bus_ with an unconnected object. That
    // drops this client's reference, which would otherwise keep the connection open after
    // disconnectFromBus.
    const QString name = bus_.name();
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

uint32_t NotificationAreaClient::show(const std::u16string &titleText, const std::u16string &bodyText,
                                      NotificationArea::Icon icon, int timeoutMs) {
    const QString title = toQString(titleText);
    const QString text = toQString(bodyText);
    if (!connected_)
        return 0;
    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    // Actions go in pairs of key and label. "default" is the key for a click on the balloon
    // itself, which comes back as ActionInvoked.
    const QStringList actions = {QStringLiteral("default"), title};
    // Order and types must match the signature of Notify. uint(0) says that no earlier balloon is
    // replaced; a plain 0 would travel as a signed integer and break the signature.
    notify << applicationName_ << uint(0) << iconName(icon) << title << text << actions << QVariantMap() << timeoutMs;
    const QDBusReply<uint> reply = bus_.call(notify, QDBus::Block, CALL_TIMEOUT_MS);
    // The service does not use 0 as an id, so it can stand for an error reply or a time-out.
    return reply.isValid() ? reply.value() : 0;
}

void NotificationAreaClient::close(uint32_t id) {
    // 0 is what a failed show returned, so there is no balloon to close.
    if (!connected_ || id == 0)
        return;
    QDBusMessage closing = methodCall(QStringLiteral("CloseNotification"));
    closing << uint(id);
    bus_.send(closing);
}

void NotificationAreaClient::setEventHandler(std::function<void(uint32_t, NotificationArea::Event)> handler) {
    this->handler = std::move(handler);
}

void NotificationAreaClient::onClosed(uint id, uint reason) {
    if (handler)
        handler(id, reason == REASON_EXPIRED ? NotificationArea::Event::timeout : NotificationArea::Event::click);
}

// The action's key is ignored because show offers just one.
void NotificationAreaClient::onAction(uint id, const QString &) {
    if (handler)
        handler(id, NotificationArea::Event::click);
}

} // namespace platform
