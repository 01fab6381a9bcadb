/*
 * Passes each request straight to Qt's core event loop. The static QCoreApplication calls act on
 * whichever application object exists, so they work the same whether the constructor made one or
 * found the program's own.
 */
#include "platform/desktop/qt/QtDesktop.h"

#include "platform/desktop/qt/MessageWindowReceiver.h"
#include "platform/desktop/qt/NotificationAreaClient.h"

namespace platform {

QtDesktop::QtDesktop(int *argc, char **argv) {
    // QCoreApplication keeps referring to argc and argv, so both must stay valid as long as
    // application_ lives.
    if (!QCoreApplication::instance())
        application_ = std::make_unique<QCoreApplication>(*argc, argv);
}

QtDesktop::~QtDesktop() = default;

int QtDesktop::run() {
    return QCoreApplication::exec();
}

void QtDesktop::quit(int exitCode) {
    // Qt ignores this while no event loop runs: a call before run() does not make run() return.
    QCoreApplication::exit(exitCode);
}

void QtDesktop::processEvents() {
    QCoreApplication::processEvents();
}

std::unique_ptr<WindowBackend> QtDesktop::makeWindow(MessageWindow &window) {
    return std::make_unique<MessageWindowReceiver>(window);
}

std::unique_ptr<NotificationBackend> QtDesktop::makeNotificationArea(const std::u16string &applicationName) {
    return std::make_unique<NotificationAreaClient>(
        QString::fromUtf16(applicationName.data(), static_cast<qsizetype>(applicationName.size())));
}

} // namespace platform

platform::DesktopBackend *vr500DesktopBackend(int *argc, char **argv) {
    static_assert(std::is_same_v<decltype(&vr500DesktopBackend), platform::DesktopBackendEntry>);
    return new platform::QtDesktop(argc, argv);
}
