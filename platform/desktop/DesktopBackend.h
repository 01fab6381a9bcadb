// What the desktop module offers the stand-ins of the message loop, the message-only window and the notification
// area: the Qt event loop and the session bus, in a module of their own that is loaded only when first needed.
#pragma once

#include "platform/desktop/NotificationArea.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class MessageWindow;

// The loop's side of one MessageWindow.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual void setTimer(unsigned id, int intervalMs) = 0;
    virtual void killTimer(unsigned id) = 0;
    // Thread-safe.
    virtual void post(unsigned message, std::any payload) = 0;
    virtual void postClose() = 0;
};

// The bus's side of one NotificationArea.
class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    virtual uint32_t show(const std::u16string &title, const std::u16string &text, NotificationArea::Icon icon,
                          int timeoutMs) = 0;
    virtual void close(uint32_t id) = 0;
    virtual void setEventHandler(std::function<void(uint32_t, NotificationArea::Event)> handler) = 0;
};

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;
    virtual int run() = 0;
    virtual void quit(int exitCode) = 0;
    virtual void processEvents() = 0;
    // The window's handlers are called on the loop's thread.
    virtual std::unique_ptr<WindowBackend> makeWindow(MessageWindow &window) = 0;
    // Connects to the bus.
    virtual std::unique_ptr<NotificationBackend> makeNotificationArea(const std::u16string &applicationName) = 0;
};

// The module's one entry point, looked up by name; argc must outlive the backend.
using DesktopBackendEntry = DesktopBackend *(*)(int *argc, char **argv);
inline constexpr const char *desktopBackendEntryName = "vr500DesktopBackend";
// Beside the program.
inline constexpr const char *desktopModuleFileName = "libvr500platformdesktopqt.so";

} // namespace platform
