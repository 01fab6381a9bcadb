// The desktop backend on Qt: the QCoreApplication event loop, its timers and posted events, and the session bus.
#pragma once

#include "platform/desktop/DesktopBackend.h"

#include <QCoreApplication>

#include <memory>

namespace platform {

class QtDesktop : public DesktopBackend {
public:
    QtDesktop(int *argc, char **argv);
    ~QtDesktop() override;

    int run() override;
    void quit(int exitCode) override;
    void processEvents() override;
    std::unique_ptr<WindowBackend> makeWindow(MessageWindow &window) override;
    std::unique_ptr<NotificationBackend> makeNotificationArea(const std::u16string &applicationName) override;

private:
    // None when the program made its own application object.
    std::unique_ptr<QCoreApplication> application_;
};

} // namespace platform

extern "C" platform::DesktopBackend *vr500DesktopBackend(int *argc, char **argv);
